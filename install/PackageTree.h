#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <utility>
#include <vector>

/** The names of a package arranged as the Mac's file system will hold them:
    one node per file, folder or link, found below its folder by its folded
    name, so that two names that would be one file there are one node here.
    Every path is added and followed one component at a time, so that the
    work grows with a name's length, not with its square. */
class PackageTree final
{
public:
    static constexpr int top = 0;
    static constexpr int none = -1;

    struct Node
    {
        int parent = none;
        juce::String name;      // as first spelt
        int entry = none;       // the archive entry it stands for; none for a folder only implied by others
    };

    PackageTree();

    /** The node of that name in the folder, or none. */
    int find (int folder, const juce::String& name) const;

    /** The node of that name in the folder, made when missing. */
    int add (int folder, const juce::String& name);

    const Node& operator[] (int node) const   { return nodes[static_cast<size_t> (node)]; }
    Node& operator[] (int node)               { return nodes[static_cast<size_t> (node)]; }
    int size() const                          { return static_cast<int> (nodes.size()); }

    /** The node's first component below the top (itself for a top node). */
    int topAncestorOf (int node) const;

private:
    std::vector<Node> nodes;
    std::map<std::pair<int, juce::String>, int> children;
};

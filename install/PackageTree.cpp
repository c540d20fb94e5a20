#include "install/PackageTree.h"
#include "platform/NameFolding.h"

PackageTree::PackageTree()
{
    nodes.push_back ({});
}

int PackageTree::find (int folder, const juce::String& name) const
{
    const auto found = children.find ({ folder, Platform::foldedName (name) });
    return found == children.end() ? none : found->second;
}

int PackageTree::add (int folder, const juce::String& name)
{
    const auto [position, isNew] = children.emplace (std::make_pair (folder, Platform::foldedName (name)), size());

    if (isNew)
        nodes.push_back ({ folder, name, none });

    return position->second;
}

int PackageTree::topAncestorOf (int node) const
{
    while ((*this)[node].parent != top)
        node = (*this)[node].parent;

    return node;
}

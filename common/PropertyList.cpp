#include "common/PropertyList.h"
#include "common/BinaryPropertyList.h"
#include "common/Utf8Text.h"

namespace PropertyList
{
namespace
{
    bool walkDocument (const std::unique_ptr<juce::XmlElement>& root, const juce::String& keyName,
                       const std::function<bool (const juce::XmlElement*)>& visit)
    {
        if (root == nullptr)
            return false;

        const juce::XmlElement* dict = nullptr;

        for (auto* child : root->getChildIterator())
        {
            if (child->getTagName().equalsIgnoreCase ("dict"))
            {
                dict = child;
                break;
            }
        }

        if (dict == nullptr)
            return false;

        for (auto* element = dict->getFirstChildElement(); element != nullptr;)
        {
            auto* following = element->getNextElement();

            if (element->getTagName().equalsIgnoreCase ("key") && element->getAllSubText() == keyName)
            {
                if (visit (following) || following == nullptr)
                    return true;
            }

            element = following;
        }

        return true;
    }

    // The framework's parser loops for ever on a processing instruction
    // followed by text inside an element (found by fuzzing). A property list
    // holds none beyond its XML declaration, so a text with any other is
    // not read.
    bool hasStrayProcessingInstruction (const juce::String& text)
    {
        const auto body = text.trimStart();
        auto from = 0;

        if (body.startsWith ("<?xml"))
        {
            from = body.indexOf ("?>");

            if (from < 0)
                return true;

            from += 2;
        }

        return body.indexOf (from, "<?") >= 0;
    }

    // Property lists declare no entities of their own, and the framework's
    // parser expands declared ones in a loop that a crafted declaration keeps
    // going for ever (found by fuzzing): a list that declares any is not read.
    bool declaresEntities (const juce::String& text)
    {
        return text.containsIgnoreCase ("<!ENTITY");
    }

    // The list is rebuilt from these files often, and on some machines every
    // look at the disk shows: one open and the reads, without the stats that
    // the framework's whole-file read makes first.
    bool readWholeFile (const juce::File& file, juce::MemoryBlock& data)
    {
        juce::FileInputStream in (file);

        if (in.failedToOpen())
            return false;

        juce::MemoryOutputStream out (data, false);
        char buffer[16384];

        for (int count; (count = in.read (buffer, sizeof (buffer))) > 0;)
            out.write (buffer, static_cast<size_t> (count));

        return in.getStatus().wasOk();
    }

    // Property lists come in UTF-8, or now and then in UTF-16 with its mark.
    bool textOfPropertyList (const juce::MemoryBlock& data, juce::String& text)
    {
        const auto* bytes = static_cast<const juce::uint8*> (data.getData());

        if (data.getSize() >= 2 && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (bytes)
                                    || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (bytes)))
        {
            text = juce::String::createStringFromData (bytes, static_cast<int> (data.getSize()));
            return true;
        }

        return textFromUtf8 (bytes, data.getSize(), text);
    }
}

bool walkKey (const juce::File& bundle, const juce::String& keyName,
              const std::function<bool (const juce::XmlElement*)>& visit)
{
    juce::MemoryBlock data;
    juce::String text;

    if (! readWholeFile (bundle.getChildFile ("Contents/Info.plist"), data))
        return false;

    if (BinaryPropertyList::isBinary (data.getData(), data.getSize()))
        return walkDocument (BinaryPropertyList::toXml (data.getData(), data.getSize()), keyName, visit);

    if (! textOfPropertyList (data, text))
        return false;

    return walkKey (text, keyName, visit);
}

bool walkKey (const juce::String& propertyListText, const juce::String& keyName,
              const std::function<bool (const juce::XmlElement*)>& visit)
{
    if (hasStrayProcessingInstruction (propertyListText) || declaresEntities (propertyListText))
        return false;

    return walkDocument (juce::XmlDocument::parse (propertyListText), keyName, visit);
}
}

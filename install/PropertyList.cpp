#include "install/PropertyList.h"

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
}

bool walkKey (const juce::File& bundle, const juce::String& keyName,
              const std::function<bool (const juce::XmlElement*)>& visit)
{
    return walkDocument (juce::XmlDocument::parse (bundle.getChildFile ("Contents/Info.plist")), keyName, visit);
}

bool walkKey (const juce::String& propertyListText, const juce::String& keyName,
              const std::function<bool (const juce::XmlElement*)>& visit)
{
    return walkDocument (juce::XmlDocument::parse (propertyListText), keyName, visit);
}
}

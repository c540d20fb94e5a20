// Feeds arbitrary bytes to the reader of binary property lists, with the
// magic at their start so that every input gets past it.
#include "common/BinaryPropertyList.h"
#include "fuzz/FuzzTarget.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes { 'b', 'p', 'l', 'i', 's', 't', '0', '0' };

    if (! BinaryPropertyList::isBinary (data, size))
        bytes.insert (bytes.end(), data, data + size);
    else
        bytes.assign (data, data + size);

    const auto tree = BinaryPropertyList::toXml (bytes.data(), bytes.size());

    // What it reads is one value inside a "plist" element, as the XML form parses.
    if (tree != nullptr && (tree->getTagName() != "plist" || tree->getNumChildElements() != 1))
        std::abort();

    return 0;
}

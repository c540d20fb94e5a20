#include "platform/PlatformDetail.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

// Here ICU's tables fold names as the Mac's file systems do.
namespace
{
    icu::UnicodeString toIcu (const juce::String& text)
    {
        return icu::UnicodeString::fromUTF8 (icu::StringPiece (text.toRawUTF8(), static_cast<int32_t> (text.getNumBytesAsUTF8())));
    }

    juce::String fromIcu (const icu::UnicodeString& text)
    {
        std::string utf8;
        text.toUTF8String (utf8);
        return juce::String::fromUTF8 (utf8.data(), static_cast<int> (utf8.size()));
    }
}

namespace Platform::detail
{
// Folding can undo a decomposition ("İ" folds to "i" plus a dot above, and
// some folded forms have a composed canonical equivalent), so the name is
// decomposed on both sides of it: the canonical caseless match.
juce::String foldedUnicodeName (const juce::String& name)
{
    auto status = U_ZERO_ERROR;
    const auto* decomposition = icu::Normalizer2::getNFDInstance (status);

    if (U_FAILURE (status))
        return name.toLowerCase();

    auto text = decomposition->normalize (toIcu (name), status);
    text.foldCase (U_FOLD_CASE_DEFAULT);
    text = decomposition->normalize (text, status);

    return U_SUCCESS (status) ? fromIcu (text) : name.toLowerCase();
}
}

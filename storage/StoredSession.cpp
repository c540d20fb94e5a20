#include "storage/StoredSession.h"
#include "storage/AtomicFile.h"
#include "storage/DataFolder.h"

juce::String readSessionToken()
{
    return DataFolder::readTrimmed (sessionFile());
}

bool writeSessionFile (const juce::String& token)
{
    return replaceFileAtomically (sessionFile(), token + "\n");
}

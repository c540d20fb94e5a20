#include "controller/InventoryWatch.h"
#include "storage/Inventory.h"

InventoryWatch::InventoryWatch()
    : seen (stampNow())
{
    startTimer (500);
}

InventoryWatch::~InventoryWatch()
{
    stopTimer();
}

void InventoryWatch::remember()
{
    seen = stampNow();
}

// The file is replaced in one rename, so a change shows as a new identity
// even within the same second and at the same size.
InventoryWatch::Stamp InventoryWatch::stampNow()
{
    const auto file = Inventory::file();

    if (! file.existsAsFile())
        return {};

    return { true, file.getFileIdentifier(), file.getSize(), file.getLastModificationTime().toMilliseconds() };
}

void InventoryWatch::look()
{
    const auto now = stampNow();

    if (now == seen)
        return;

    seen = now;

    if (onChanged)
        onChanged();
}

void InventoryWatch::timerCallback()
{
    look();
}

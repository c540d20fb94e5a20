#pragma once

/** The fixed codes that the JSON documents give beside the texts for people:
    where a product stands (`list --json`, `outdated --json`) and what became
    of it (`install`, `update`, `uninstall`, `download`, `verify` and
    `repair --json`), and why a command ended before it came to any
    product (the document's error). One table, so that a
    state and an outcome that say the same thing say it in the same word.
    Scripts test for them: a code never changes its spelling or meaning. */
namespace JsonCodes
{
    // Where a product stands, and also what an install, update or uninstall found.
    constexpr const char* notInstalled = "not-installed";
    constexpr const char* upToDate = "up-to-date";

    // Where a product stands.
    constexpr const char* updateAvailable = "update-available";
    constexpr const char* underEarlierName = "installed-under-earlier-name";
    constexpr const char* installed = "installed";  // from the records, without the catalog; also an install's outcome

    // What became of a product.
    constexpr const char* updated = "updated";
    constexpr const char* uninstalled = "uninstalled";
    constexpr const char* kept = "kept";
    constexpr const char* failed = "failed";
    constexpr const char* wouldInstall = "would-install";
    constexpr const char* wouldUpdate = "would-update";
    constexpr const char* wouldUninstall = "would-uninstall";
    constexpr const char* downloaded = "downloaded";
    constexpr const char* alreadyDownloaded = "already-downloaded";
    constexpr const char* repaired = "repaired";

    // What a check of an installed product's files found.
    constexpr const char* intact = "intact";
    constexpr const char* damaged = "damaged";
    constexpr const char* unknown = "unknown";   // installed before its files were recorded

    // Why a command ended before it came to any product.
    constexpr const char* catalogFailed = "catalog-failed";   // the product list couldn't be loaded or checked
    constexpr const char* unknownId = "unknown-id";
    constexpr const char* usage = "usage";                    // the command line is wrong
    constexpr const char* needsYes = "needs-yes";             // a question without a terminal to ask on
    constexpr const char* folderFailed = "folder-failed";     // download: the folder couldn't take the product list
    constexpr const char* interrupted = "interrupted";
}

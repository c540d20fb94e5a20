#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

/** Skips, on any other system, a test that looks into the Linux stand-in
    itself: its freedesktop.org Trash, /proc, xdg-open. */
#if JUCE_LINUX
 #define QUENLOR_LINUX_ONLY() static_cast<void> (0)
#else
 #define QUENLOR_LINUX_ONLY() GTEST_SKIP() << "looks into the Linux stand-in"
#endif

/** Skips, elsewhere, a test of what the macOS branch asks of the system
    itself; the Mac workflow runs them. */
#if JUCE_MAC
 #define QUENLOR_MAC_ONLY() static_cast<void> (0)
#else
 #define QUENLOR_MAC_ONLY() GTEST_SKIP() << "asks macOS itself"
#endif

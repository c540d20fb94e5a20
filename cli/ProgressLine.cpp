#include "cli/ProgressLine.h"
#include "cli/ProgramWording.h"
#include "common/EscapedText.h"

namespace
{
    /** The line's pieces, each of which can be left out when it doesn't fit. */
    struct Pieces
    {
        juce::String name, bar, percent, step, amounts, timeLeft, speed;
    };

    struct Shown
    {
        bool bar = true, percent = true, amounts = true, timeLeft = true, speed = true;
    };

    Pieces piecesOf (const juce::String& name, const juce::String& status, double fraction, std::optional<double> bytesPerSecond)
    {
        constexpr int barWidth = 20;
        Pieces pieces;
        pieces.name = escapedText (name);
        pieces.step = ProgressLine::stepOf (status);

        // "Downloading... 1.0 MB of 4.0 MB, about 5 s left"
        const auto details = status.fromFirstOccurrenceOf (pieces.step, false, false).trim();
        pieces.amounts = details.upToFirstOccurrenceOf (", ", false, false);
        pieces.timeLeft = details.fromFirstOccurrenceOf (", ", false, false);

        if (fraction >= 0.0)
        {
            const auto done = juce::jlimit (0.0, 1.0, fraction);
            const auto filled = juce::roundToInt (done * barWidth);
            pieces.bar = "[" + juce::String::repeatedString ("#", filled) + juce::String::repeatedString ("-", barWidth - filled) + "]";
            pieces.percent = juce::String (juce::roundToInt (done * 100.0)) + "%";

            if (bytesPerSecond.has_value())
                pieces.speed = "(" + juce::File::descriptionOfSizeInBytes ((juce::int64) *bytesPerSecond) + "/s)";
        }

        return pieces;
    }

    juce::String joined (const Pieces& pieces, const Shown& shown)
    {
        auto text = pieces.name + "  ";

        if (shown.bar && pieces.bar.isNotEmpty())          text << pieces.bar << " ";
        if (shown.percent && pieces.percent.isNotEmpty())  text << pieces.percent << "  ";

        text << pieces.step;

        if (shown.amounts && pieces.amounts.isNotEmpty())   text << " " << pieces.amounts;
        if (shown.timeLeft && pieces.timeLeft.isNotEmpty()) text << (shown.amounts ? ", " : " ") << pieces.timeLeft;
        if (shown.speed && pieces.speed.isNotEmpty())       text << " " << pieces.speed;

        return text;
    }

    /** The whole words of the text that fit; a single word longer than the
        width is all that is ever cut. */
    juce::String wholeWordsWithin (const juce::String& text, int width)
    {
        if (text.length() <= width)
            return text;

        const auto cut = text.substring (0, width + 1).lastIndexOfChar (' ');
        return cut > 0 ? text.substring (0, cut).trimEnd() : text.substring (0, width);
    }
}

namespace ProgressLine
{
juce::String line (const juce::String& name, const juce::String& status, double fraction,
                   std::optional<double> bytesPerSecond, int width)
{
    const auto pieces = piecesOf (name, status, fraction, bytesPerSecond);
    const auto room = juce::jmax (width, 0);

    // What goes first when the terminal is narrow: what the other pieces
    // say again in other words (the speed and the amounts, which the time
    // left and the bar tell), then the time left; the bar, which tells the
    // most at a glance, only where nothing else is left to give.
    Shown shown;

    for (auto dropped : { &Shown::speed, &Shown::amounts, &Shown::timeLeft, &Shown::bar, &Shown::percent })
    {
        if (const auto text = joined (pieces, shown); text.length() <= room)
            return text;

        shown.*dropped = false;
    }

    return wholeWordsWithin (joined (pieces, shown), room);
}

juce::String stepOf (const juce::String& status)
{
    const auto end = status.indexOf ("...");
    return end < 0 ? status : status.substring (0, end + 3);
}

juce::String outcome (const juce::String& name, const juce::String& message)
{
    const auto text = inProgramWords (message).trimEnd().replace ("\n", "\n  ");
    const auto shownName = escapedText (name);

    // "Glass Organ is already being installed." needs no name before it.
    return text.startsWith (shownName + " ") ? text : shownName + ": " + text;
}
}

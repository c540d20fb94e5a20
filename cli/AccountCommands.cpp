#include "cli/AccountCommands.h"
#include "cli/CatalogLoad.h"
#include "cli/ExitCode.h"
#include "cli/Interrupt.h"
#include "cli/MessageLoop.h"
#include "cli/NotStarted.h"
#include "cli/ProgramWording.h"
#include "cli/ServerNote.h"
#include "platform/Platform.h"

namespace
{
    using Tone = ManagerController::Tone;

    /** Waits for the account load that the controller has started, and
        prints its e-mail address as asked, or the failure on the error stream. */
    int showAccount (ManagerController& controller, const Request& request, Console& console,
                     const std::function<juce::String (const juce::String&)>& line)
    {
        MessageLoop::runUntil ([&controller] { return controller.getAccountTone() != Tone::working; });

        if (controller.getAccountTone() == Tone::error || ! controller.getAccount().has_value())
        {
            console.err << inProgramWordsForAccount (controller.getAccountStatus()) << serverNote (request, controller.getAccountServer())
                        << std::endl;
            return someFailed;
        }

        console.out << line (controller.getAccount()->email) << std::endl;
        return allDone;
    }

    void showCode (const juce::String& address, const juce::String& code, const Request& request, Console& console)
    {
        // The address alone on its line: a terminal takes what touches it into the link.
        console.out << "Your login code: " << code << "\n"
                    << "Log in with your store account at this address, where the page asks for the code:\n"
                    << address << std::endl;

        if (! request.noBrowser && ! Platform::openInBrowser (address))
            console.err << "Couldn't open your browser: please open the address yourself." << std::endl;

        console.err << "Waiting for the login in the browser..." << std::endl;
    }
}

int runLogin (const Request& request, Console& console)
{
    const auto controller = makeController (request);

    // What is already so is no failure, for login as for logout.
    if (controller->isLoggedIn())
    {
        console.err << "You're logged in already: `quenlor-plugins logout` first to log in to another account." << std::endl;
        return allDone;
    }

    auto loggedIn = false;
    controller->onLoggedIn = [&loggedIn] { loggedIn = true; };
    controller->onLoginCode = [&request, &console] (const juce::String& address, const juce::String& code, int)
    {
        showCode (address, code, request, console);
    };

    controller->startLogin();

    // A second startLogin is the window's "Cancel login".
    MessageLoop::runUntil ([&] { return loggedIn || ! controller->isLoginRunning(); },
                           [&controller] { controller->startLogin(); });

    if (! loggedIn)
    {
        console.err << inProgramWordsForAccount (controller->getAccountStatus()) << serverNote (request) << std::endl;
        return Interrupt::requested() ? stoppedBefore (console) : someFailed;
    }

    return showAccount (*controller, request, console, [] (const juce::String& email) { return "Logged in as " + email + "."; });
}

int runLogout (const Request& request, Console& console)
{
    const auto controller = makeController (request);

    if (! controller->isLoggedIn())
    {
        console.err << "You're not logged in." << std::endl;
        return allDone;
    }

    controller->startLogout();
    MessageLoop::runUntil ([&controller] { return ! controller->isLoggedIn(); });
    console.out << "Logged out." << std::endl;
    return allDone;
}

int runWhoAmI (const Request& request, Console& console)
{
    const auto controller = makeController (request);

    if (! controller->isLoggedIn())
    {
        console.err << "You're not logged in." << std::endl;
        return someFailed;
    }

    controller->loadAccount();
    return showAccount (*controller, request, console, [] (const juce::String& email) { return email; });
}

// The reference account server: what Quenlor Plugins talks to in
// development and in its tests. See --help.

#include "AccountServer.h"
#include "SampleShop.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace
{
    namespace fs = std::filesystem;

    const char* const usage =
        "usage: quenlor-refserver --data DIR [--port N] [--host ADDRESS] [--sample]\n"
        "                         [--demo-password-file FILE] [--test-controls] [--ascii-only]\n"
        "  --data DIR            the server's data folder: catalog.key, catalog.pub, accounts.json,\n"
        "                        products/public.json, products/beta.json, products/files/\n"
        "  --port N              the port to listen on; 0 (the default) picks a free one\n"
        "  --host ADDRESS        the address to listen on (default 127.0.0.1)\n"
        "  --sample              create a sample shop in DIR on first start\n"
        "  --demo-password-file FILE\n"
        "                        set the password of the sample's demo account to the first line\n"
        "                        of FILE; or give it in the environment as QUENLOR_DEMO_PASSWORD\n"
        "                        (never on the command line, which every user can read)\n"
        "  --test-controls       enable the /test/ endpoints (for automated tests only)\n"
        "  --ascii-only          write JSON replies in ASCII, escaping every other character\n";

    struct Options
    {
        fs::path data;
        int port = 0;
        std::string host = "127.0.0.1";
        bool sample = false;
        fs::path demoPasswordFile;
        refserver::AccountServer::Settings server;
    };

    bool parse (int argc, char** argv, Options& options)
    {
        for (int i = 1; i < argc; ++i)
        {
            const std::string word = argv[i];
            const auto hasValue = i + 1 < argc;

            if (word == "--data" && hasValue)                     options.data = argv[++i];
            else if (word == "--port" && hasValue)                options.port = std::atoi (argv[++i]);
            else if (word == "--host" && hasValue)                options.host = argv[++i];
            else if (word == "--demo-password-file" && hasValue)  options.demoPasswordFile = argv[++i];
            else if (word == "--sample")                          options.sample = true;
            else if (word == "--test-controls")                   options.server.testControls = true;
            else if (word == "--ascii-only")                      options.server.asciiOnly = true;
            else                                                  return false;
        }

        return ! options.data.empty() && options.port >= 0 && options.port < 65536;
    }

    int fail (const std::string& message)
    {
        std::cerr << "quenlor-refserver: " << message << std::endl;
        return 1;
    }

    /** The demo password from its file or the environment; empty when none is given. */
    bool readDemoPassword (const Options& options, std::string& password, std::string& error)
    {
        if (options.demoPasswordFile.empty())
        {
            const auto* fromEnvironment = std::getenv ("QUENLOR_DEMO_PASSWORD");
            password = fromEnvironment != nullptr ? fromEnvironment : "";
            return true;
        }

        std::ifstream in (options.demoPasswordFile);

        if (! in || ! std::getline (in, password) || password.empty())
        {
            error = "couldn't read a password from the first line of " + options.demoPasswordFile.string();
            return false;
        }

        return true;
    }

    // A test run that dies must not leave its server behind.
    void exitWithParent()
    {
        const auto parent = ::getppid();

        std::thread ([parent]
        {
            while (::getppid() == parent)
                std::this_thread::sleep_for (std::chrono::milliseconds (500));

            std::_Exit (0);
        }).detach();
    }
}

int main (int argc, char** argv)
{
    Options options;

    if (! parse (argc, argv, options))
    {
        std::cerr << usage;
        return 2;
    }

    // Made absolute at once: the sample's packages are zipped from other
    // working folders.
    options.data = fs::absolute (options.data);

    std::error_code failure;
    fs::create_directories (options.data, failure);
    std::string error;

    if (options.sample && ! refserver::createSampleShop (options.data, error))
        return fail (error);

    const auto key = refserver::SigningKey::loadOrCreate (options.data / "catalog.key", error);

    if (key == nullptr)
        return fail (error);

    const auto publicKey = key->publicKeyHex();
    std::ofstream (options.data / "catalog.pub", std::ios::trunc) << publicKey << '\n';

    refserver::Accounts accounts (options.data / "accounts.json");

    if (! accounts.load (error))
        return fail (error);

    std::string demoPassword;

    if (! readDemoPassword (options, demoPassword, error))
        return fail (error);

    if (options.sample && ! demoPassword.empty() && ! accounts.setPassword (refserver::demoEmail, demoPassword, error))
        return fail (error);

    if (options.sample && ! accounts.contains (refserver::demoEmail))
        std::cerr << "quenlor-refserver: the demo account has no password yet; give one with --demo-password-file"
                     " or QUENLOR_DEMO_PASSWORD" << std::endl;

    refserver::ShopCatalog catalog (options.data / "products", *key);
    refserver::AccountServer server (accounts, catalog, options.server);
    const auto port = server.bind (options.host, options.port);

    if (port < 0 && errno == EADDRINUSE)
        return fail ("Port " + std::to_string (options.port) + " is already in use: is another reference server running?"
                     " Stop it, or choose another port with --port.");

    if (port < 0)
        return fail ("couldn't listen on " + options.host + ":" + std::to_string (options.port));

    const auto origin = "http://" + options.host + ":" + std::to_string (port);
    server.setOrigin (origin);

    if (options.server.testControls)
        exitWithParent();

    std::cout << "catalog public key " << publicKey << '\n'
              << "login prefix " << server.loginPrefix() << '\n'
              << "listening on " << origin << std::endl;

    return server.run() ? 0 : fail ("the server stopped");
}

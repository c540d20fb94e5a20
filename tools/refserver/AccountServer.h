#pragma once

#include "Accounts.h"
#include "DownloadHold.h"
#include "Faults.h"
#include "LineSpeed.h"
#include "LoginBook.h"
#include "LoginThrottle.h"
#include "ShopCatalog.h"

#include <httplib.h>
#include <nlohmann/json_fwd.hpp>

#include <atomic>
#include <string>

namespace refserver
{
    /** The account server's HTTP face: the JSON calls, the catalog, the
        package downloads, the store's login pages and, when asked for, the
        test controls. */
    class AccountServer final
    {
    public:
        struct Settings
        {
            /** Serve the /test/ endpoints, for automated tests. */
            bool testControls = false;

            /** Write every JSON reply in ASCII, escaping everything else. */
            bool asciiOnly = false;
        };

        AccountServer (Accounts& accounts, ShopCatalog& catalog, Settings settings);

        /** Binds to host (port 0: any free port); returns the port, or -1. */
        int bind (const std::string& host, int port);

        /** The origin the server answers on, and the login-page prefix it hands out. */
        void setOrigin (const std::string& origin);
        std::string loginPrefix() const;

        /** Serves until stop() is called. */
        bool run();
        void stop();

    private:
        void addCalls();
        void addCatalogAndFiles();
        void addLoginPages();
        void addTestControls();
        void addDownloadHoldControls();
        void servePackage (const httplib::Request&, httplib::Response&);
        httplib::Server::HandlerResponse applyFault (const httplib::Request&, httplib::Response&);

        std::string written (const nlohmann::json& body) const;
        void send (httplib::Response&, int status, const nlohmann::json& body) const;
        void refuse (httplib::Response&, int status, const std::string& message, bool loggedOut = false) const;

        /** The request body as a JSON object; anything else is refused here. */
        bool readBody (const httplib::Request&, httplib::Response&, nlohmann::json& body) const;

        Accounts& accounts;
        ShopCatalog& catalog;
        LoginBook logins;
        LoginThrottle throttle;
        Faults faults;
        DownloadHold hold;
        LineSpeed line;
        httplib::Server http;
        std::string origin;
        const bool asciiOnly;

        // Package requests since the tests last asked how many there were.
        std::atomic<int> packageRequests { 0 };

        std::mutex lastCatalogLock;
        bool lastCatalogHadSession = false;
        std::string lastCatalogSession;
    };
}

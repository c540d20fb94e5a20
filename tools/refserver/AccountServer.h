#pragma once

#include "Accounts.h"
#include "Faults.h"
#include "LoginBook.h"
#include "ShopCatalog.h"

#include <httplib.h>

#include <string>

namespace refserver
{
    /** The account server's HTTP face: the JSON calls, the catalog, the
        package downloads, the store's login pages and, when asked for, the
        test controls. */
    class AccountServer final
    {
    public:
        AccountServer (Accounts& accounts, ShopCatalog& catalog, bool testControls);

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
        void servePackage (const httplib::Request&, httplib::Response&);
        httplib::Server::HandlerResponse applyFault (const httplib::Request&, httplib::Response&);

        Accounts& accounts;
        ShopCatalog& catalog;
        LoginBook logins;
        Faults faults;
        httplib::Server http;
        std::string origin;

        std::mutex lastCatalogLock;
        bool lastCatalogHadSession = false;
        std::string lastCatalogSession;
    };
}

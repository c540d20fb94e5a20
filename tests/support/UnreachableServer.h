#pragma once

#include "server/ServerSettings.h"

/** Points the client at a loopback port where nothing listens, so that a
    window's own loads fail at once and nothing leaves the machine.

    Workers read these settings, so a fixture holds this as a member declared
    before any window: the settings must not change while a load is running. */
struct UnreachableServer
{
    UnreachableServer()
    {
        ServerSettings::pointAtTestServer ("http://127.0.0.1:9", "http://127.0.0.1:9/store/login/",
                                           LicenceClient::catalogPublicKey());
    }
};

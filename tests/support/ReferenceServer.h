#pragma once

#include <juce_core/juce_core.h>

/** The reference account server, run as a real process: a fresh data folder
    with the sample shop, a free loopback port, and the test controls
    switched on. A test program shares one (shared()); the sample shop is
    made once per build of the server and copied for every start.

    Typical use:
        auto& server = ReferenceServer::shared();
        ASSERT_TRUE (server.isRunning());
        server.pointClientHere();
        server.setFault ("html-status");   // every /v1/ request now gets a 502 page

    Faults stay in force until setFault ("") resets them. Further options of
    the server (such as "--ascii-only") may be given to the constructor. */
class ReferenceServer final
{
public:
    explicit ReferenceServer (const juce::StringArray& options = {});
    ~ReferenceServer();

    /** The one server of this test program, started on first use and
        stopped by stopShared() when the tests are over. */
    static ReferenceServer& shared();
    static void stopShared();

    bool isRunning() const                      { return running; }

    /** e.g. "http://127.0.0.1:41234", without a trailing slash. */
    const juce::String& url() const             { return origin; }
    const juce::String& loginPrefix() const     { return prefix; }

    /** The catalog's public key, 64 lowercase hexadecimal characters. */
    const juce::String& publicKey() const       { return key; }

    /** The password of the sample's demo account, "demo@quenlor.test". */
    const juce::String& demoPassword() const    { return password; }

    const juce::File& dataFolder() const        { return folder; }

    /** A package file of the sample shop, e.g. "GlassOrgan-2.0.0.zip". */
    juce::File packageFile (const juce::String& name) const;

    /** Points the application's server calls and catalog check at this server. */
    void pointClientHere() const;

    /** Sets a named fault ("html-status", "text-body", "bad-signature",
        "other-channel", "min-manager", "min-manager-no-url", "cut-download",
        "slow-download", "tampered-download", "no-answer", "not-json-object",
        "error-401-json", "huge-body", "deep-json", "not-utf8"), or none with "". */
    bool setFault (const juce::String& name) const;

    /** Sets a fault of the package downloads: "cut-download" drops the
        connection when a download reaches byte `cutAt` of the file (-1: its
        middle), every time or only the first time; "ignore-ranges" answers a
        range request with the whole file and status 200, and cuts only when
        given a byte. */
    bool setDownloadFault (const juce::String& name, juce::int64 cutAt, bool once) const;

    /** Makes every /v1/ request answer with this status and body. */
    bool setReply (int status, const juce::String& body, const juce::String& contentType = "application/json") const;

    /** Logs the account in through the server (without the browser page)
        and returns the new session token, or an empty text. */
    juce::String logIn (const juce::String& email = "demo@quenlor.test") const;

    bool endSession (const juce::String& session) const;

    /** What the latest catalog request carried: {"sessionHeader": bool, "session": text}. */
    juce::var lastCatalogRequest() const;

    /** Plain requests to the server, for the test controls. Return the
        parsed JSON reply, or a void var. */
    juce::var get (const juce::String& path) const;
    juce::var post (const juce::String& path, const juce::var& body) const;

private:
    bool start (const juce::StringArray& options);

    juce::File folder;
    juce::ChildProcess process;
    juce::String origin, prefix, key, password;
    bool running = false;

    JUCE_DECLARE_NON_COPYABLE (ReferenceServer)
};

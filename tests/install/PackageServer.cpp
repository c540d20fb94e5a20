#include "install/PackageServer.h"

#include <httplib.h>

#include <map>
#include <mutex>
#include <thread>

struct PackageServer::Impl
{
    httplib::Server server;
    std::thread thread;
    int port = 0;

    std::mutex lock;
    std::map<std::string, std::string> files;
    std::atomic<Fault> fault { Fault::none };
    std::atomic<int> requests { 0 };
    std::atomic<bool> stopping { false };

    std::string pathOf (const std::string& name)
    {
        const std::lock_guard<std::mutex> held (lock);
        const auto found = files.find (name);
        return found == files.end() ? std::string() : found->second;
    }

    void answer (const httplib::Request& request, httplib::Response& response)
    {
        ++requests;
        const auto path = pathOf (request.matches[1]);
        const auto currentFault = fault.load();

        if (path.empty() || currentFault == Fault::notFound)
        {
            response.status = 404;
            response.set_content ("not here", "text/plain");
            return;
        }

        const auto size = static_cast<size_t> (juce::File (path).getSize());
        auto file = std::make_shared<juce::FileInputStream> (juce::File (path));

        const auto provide = [this, file, currentFault, size] (size_t offset, httplib::DataSink& sink)
        {
            // A stall always leaves part of the package unsent, however small it is.
            const auto stallAt = std::min (size_t { 65536 }, size / 2);

            if (currentFault == Fault::stall && offset >= stallAt)
            {
                while (! stopping)
                    std::this_thread::sleep_for (std::chrono::milliseconds (5));

                return false;
            }

            if (currentFault == Fault::slow)
                std::this_thread::sleep_for (std::chrono::milliseconds (10));

            const auto chunk = currentFault == Fault::slow ? size_t { 16384 }
                             : currentFault == Fault::stall ? stallAt - offset
                                                            : size_t { 1 << 20 };
            std::vector<char> buffer (chunk);
            const auto count = file->read (buffer.data(), static_cast<int> (chunk));

            if (count <= 0)
            {
                sink.done();
                return true;
            }

            return sink.write (buffer.data(), static_cast<size_t> (count));
        };

        if (currentFault == Fault::noLength)
            response.set_chunked_content_provider ("application/zip", [provide] (size_t offset, httplib::DataSink& sink)
                                                   { return provide (offset, sink); });
        else
            response.set_content_provider (size, "application/zip", [provide] (size_t offset, size_t, httplib::DataSink& sink)
                                           { return provide (offset, sink); });
    }
};

PackageServer::PackageServer() : impl (std::make_unique<Impl>())
{
    impl->server.Get ("/files/(.+)", [this] (const httplib::Request& request, httplib::Response& response)
                      { impl->answer (request, response); });
    impl->port = impl->server.bind_to_any_port ("127.0.0.1");
    impl->thread = std::thread ([this] { impl->server.listen_after_bind(); });

    while (! impl->server.is_running())
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
}

PackageServer::~PackageServer()
{
    impl->stopping = true;
    impl->server.stop();
    impl->thread.join();
}

juce::String PackageServer::serve (const juce::File& file)
{
    {
        const std::lock_guard<std::mutex> held (impl->lock);
        impl->files[file.getFileName().toStdString()] = file.getFullPathName().toStdString();
    }

    return "http://127.0.0.1:" + juce::String (impl->port) + "/files/" + file.getFileName();
}

void PackageServer::setFault (Fault newFault)
{
    impl->fault = newFault;
}

int PackageServer::requestCount() const
{
    return impl->requests;
}

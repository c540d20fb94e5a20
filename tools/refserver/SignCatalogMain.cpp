// Signs a catalog file offline, so that a catalog can be published without
// the reference server. A key can be made with
//     openssl genpkey -algorithm ed25519 -out catalog.key

#include "SigningKey.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>

namespace
{
    const char* const usage =
        "usage: quenlor-sign-catalog --key KEYFILE [--out ENVELOPE] CATALOG\n"
        "  Signs the exact bytes of CATALOG (a JSON object) with the Ed25519 private key\n"
        "  in KEYFILE (PEM) and writes the envelope {\"catalog\": ..., \"signature\": ...}\n"
        "  to ENVELOPE, or to standard output.\n";

    int fail (const std::string& message)
    {
        std::cerr << "quenlor-sign-catalog: " << message << std::endl;
        return 1;
    }
}

int main (int argc, char** argv)
{
    std::string keyFile, outFile, catalogFile;

    for (int i = 1; i < argc; ++i)
    {
        const std::string word = argv[i];

        if (word == "--key" && i + 1 < argc)       keyFile = argv[++i];
        else if (word == "--out" && i + 1 < argc)  outFile = argv[++i];
        else if (catalogFile.empty() && word.rfind ("--", 0) != 0) catalogFile = word;
        else                                       catalogFile.clear(), keyFile.clear();
    }

    if (keyFile.empty() || catalogFile.empty())
    {
        std::cerr << usage;
        return 2;
    }

    std::string error;
    const auto key = refserver::SigningKey::load (keyFile, error);

    if (key == nullptr)
        return fail (error);

    std::ifstream in (catalogFile, std::ios::binary);

    if (! in)
        return fail ("couldn't read " + catalogFile);

    const std::string catalog { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };

    if (! nlohmann::json::parse (catalog, nullptr, false).is_object())
        return fail (catalogFile + " is not a JSON object");

    std::string envelope;

    try
    {
        envelope = refserver::makeEnvelope (catalog, key->signHex (catalog));
    }
    catch (const nlohmann::json::exception&)
    {
        return fail (catalogFile + " is not valid UTF-8");
    }

    if (outFile.empty())
    {
        std::cout << envelope << std::endl;
        return 0;
    }

    std::ofstream out (outFile, std::ios::binary | std::ios::trunc);
    out << envelope << '\n';
    return out.flush() ? 0 : fail ("couldn't write " + outFile);
}

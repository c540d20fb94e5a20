#pragma once

#include <filesystem>
#include <string>

namespace refserver
{
    /** The e-mail address of the sample shop's demo account. */
    inline const char* const demoEmail = "demo@quenlor.test";

    /** Creates the sample shop's catalog sources and packages in
        DIR/products, unless a shop is already there. */
    bool createSampleShop (const std::filesystem::path& dataFolder, std::string& error);
}

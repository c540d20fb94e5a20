#pragma once

#include <string>

namespace refserver
{
    /** The store's login form for one login; message, when not empty, is
        shown above it as an error. The e-mail address is filled back in. */
    std::string loginFormPage (const std::string& message, const std::string& email);

    /** What the browser shows once the login is complete, or when it can't be. */
    std::string loginEndPage (const std::string& title, const std::string& text);
}

#include "LoginPage.h"

namespace refserver
{
namespace
{
    std::string escaped (const std::string& text)
    {
        std::string out;

        for (auto c : text)
        {
            switch (c)
            {
                case '&':  out += "&amp;"; break;
                case '<':  out += "&lt;"; break;
                case '>':  out += "&gt;"; break;
                case '"':  out += "&quot;"; break;
                case '\'': out += "&#39;"; break;
                default:   out += c; break;
            }
        }

        return out;
    }

    std::string page (const std::string& title, const std::string& body)
    {
        return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
               "<title>" + escaped (title) + "</title>"
               "<style>body{font-family:sans-serif;max-width:26em;margin:3em auto;padding:0 1em;color:#222}"
               "label{display:block;margin:1em 0 .3em}input{width:100%;padding:.4em;font-size:1em;box-sizing:border-box}"
               "button{margin-top:1.5em;padding:.5em 1.5em;font-size:1em}.error{color:#b00020;font-weight:bold}</style>"
               "</head><body><h1>" + escaped (title) + "</h1>" + body + "</body></html>\n";
    }
}

std::string loginFormPage (const std::string& message, const std::string& email)
{
    const auto error = message.empty() ? std::string() : "<p class=\"error\" id=\"error\">" + escaped (message) + "</p>";

    return page ("Log in to your Quenlor account",
                 "<p>Enter your account's e-mail address and password, and the six-digit code that Quenlor Plugins shows.</p>"
                 + error +
                 "<form method=\"post\">"
                 "<label for=\"email\">E-mail address</label>"
                 "<input id=\"email\" name=\"email\" type=\"email\" autocomplete=\"username\" required value=\"" + escaped (email) + "\">"
                 "<label for=\"password\">Password</label>"
                 "<input id=\"password\" name=\"password\" type=\"password\" autocomplete=\"current-password\" required>"
                 "<label for=\"code\">Login code</label>"
                 "<input id=\"code\" name=\"code\" inputmode=\"numeric\" autocomplete=\"one-time-code\" required>"
                 "<button type=\"submit\">Log in</button>"
                 "</form>");
}

std::string loginEndPage (const std::string& title, const std::string& text)
{
    return page (title, "<p id=\"result\">" + escaped (text) + "</p>");
}
}

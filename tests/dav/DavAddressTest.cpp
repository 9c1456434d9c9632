// The address rules: which URLs the password may be sent to, and how the
// text a user types becomes one. A wrong answer here sends the password in
// clear across a network, or to a host nobody named.
#include <gtest/gtest.h>

#include "DavAddress.h"

namespace {

TEST(DavAddressTest, PlainHttpGoesOnlyToThisComputer) {
    const std::pair<const char*, AddressVerdict> cases[] = {
        {"https://dav.example.org/", AddressVerdict::Allowed},
        {"HTTPS://dav.example.org:8443/x/", AddressVerdict::Allowed},
        {"http://127.0.0.1:5232/", AddressVerdict::Allowed},
        {"http://[::1]:5232/", AddressVerdict::Allowed},
        {"http://localhost/", AddressVerdict::Allowed},
        {"http://LocalHost:80/", AddressVerdict::Allowed},
        {"http://192.168.1.2/", AddressVerdict::PlainHttpElsewhere},
        {"http://127.0.0.2/", AddressVerdict::PlainHttpElsewhere},
        {"http://localhost.example.org/", AddressVerdict::PlainHttpElsewhere},
        {"http://127.0.0.1.example.org/", AddressVerdict::PlainHttpElsewhere},
        {"http://dav.example.org/", AddressVerdict::PlainHttpElsewhere},
        {"ftp://127.0.0.1/", AddressVerdict::NotHttp},
        {"file:///etc/passwd", AddressVerdict::NotAnAddress},
        {"webcal://dav.example.org/", AddressVerdict::NotHttp},
        {"https://alice:secret@dav.example.org/", AddressVerdict::HoldsLogin},
        {"https://alice@dav.example.org/", AddressVerdict::HoldsLogin},
        {"", AddressVerdict::NotAnAddress},
        {"https:///nohost", AddressVerdict::NotAnAddress},
    };
    for (const auto& [text, verdict] : cases) {
        EXPECT_EQ(CheckAddress(QUrl(QString::fromLatin1(text))), verdict) << text;
    }
}

TEST(DavAddressTest, ABareHostMeansHttps) {
    const std::pair<const char*, const char*> cases[] = {
        {"dav.example.org", "https://dav.example.org"},
        {"  dav.example.org:8443/dav/ ", "https://dav.example.org:8443/dav/"},
        {"127.0.0.1:5232", "https://127.0.0.1:5232"},
        {"http://127.0.0.1:5232/", "http://127.0.0.1:5232/"},
        {"https://dav.example.org/%E5%8F%8D/", "https://dav.example.org/%E5%8F%8D/"},
        {"", ""},
    };
    for (const auto& [typed, url] : cases) {
        EXPECT_EQ(AddressFromUserText(QString::fromUtf8(typed)).toString(QUrl::FullyEncoded),
                  QString::fromLatin1(url))
            << typed;
    }
}

}  // namespace

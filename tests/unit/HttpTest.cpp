#include <gtest/gtest.h>

#include "Http.h"

namespace {

// RFC 6761: names under .invalid never resolve; the default build's endpoint is one. Such a request ends at
// once, as a connection error, and nothing is opened or asked for it.
TEST(Http, AHostUnderInvalidFailsAtOnceAndOthersAreTried) {
    struct Case {
        const char* url;
        bool refused;
    };
    const Case cases[] = {
        {"https://brumelka.invalid/register.php", true},
        {"https://BRUMELKA.Invalid./register.php", true},
        {"https://user@a.invalid:8443/x?y", true},
        {"http://invalid", true},
        {"https://invalid.example.org/register.php", false},
        {"https://brumelka.invalidate.pl/register.php", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        eng::Http http;
        std::unique_ptr<eng::WebRequest> r =
            http.PostForm(c.url, {{"getMessages", "text/plain", "Brumelka"}});
        if (c.refused) {
            EXPECT_TRUE(r->done());
            EXPECT_EQ(r->result(), eng::WebRequest::Result::ConnectionError);
            EXPECT_EQ(http.inFlight(), 0u);
        } else {
            // A name to look up: waits for the library or the resolver, never answered within the call.
            EXPECT_FALSE(r->done());
            EXPECT_EQ(http.inFlight(), 1u);
        }
    }
}

}  // namespace

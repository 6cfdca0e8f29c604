#include "request_rules.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned short kPort = 47813;

TEST(RequestRules, OwnHostIsThisAddressByNumberOrAsLocalhost) {
  struct Case {
    const char* host;
    bool own;
  } cases[] = {
      {"127.0.0.1:47813", true}, {"localhost:47813", true}, {"LocalHost:47813", true},
      {"127.0.0.1", false},      {"localhost", false},      {"127.0.0.1:47814", false},
      {"127.0.0.1:478130", false}, {"evil.example", false}, {"evil.example:47813", false},
      {"127.0.0.2:47813", false}, {"[::1]:47813", false},   {"", false},
      {"127.0.0.1:47813.evil.example", false}, {" 127.0.0.1:47813", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOwnHost(c.host, kPort), c.own) << c.host;
}

TEST(RequestRules, OwnOriginIsThePageServedHere) {
  struct Case {
    const char* origin;
    bool own;
  } cases[] = {
      {"http://127.0.0.1:47813", true}, {"http://localhost:47813", true},
      {"HTTP://127.0.0.1:47813", true}, {"https://127.0.0.1:47813", false},
      {"http://127.0.0.1", false},      {"http://127.0.0.1:47813/", false},
      {"https://evil.example", false},  {"null", false},
      {"http://127.0.0.1:8080", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(isOwnOrigin(c.origin, kPort), c.own) << c.origin;
}

TEST(RequestRules, OnlyThisAddressGetsAnswersAndOnlyThePageKeepsItAlive) {
  const char* own = "127.0.0.1:47813";
  struct Case {
    const char* what;
    RequestFacts facts;
    Answer answer;
  } cases[] = {
      {"the page's heartbeat", {"/ping", true, own, false, "", "same-origin"}, Answer::heartbeat},
      {"a heartbeat from a plain client", {"/ping", true, own}, Answer::heartbeat},
      {"an HTTP/1.0 client without Host", {"/ping", false, ""}, Answer::heartbeat},
      {"own origin", {"/ping", true, own, true, "http://127.0.0.1:47813"}, Answer::heartbeat},
      {"the learner typing /ping", {"/ping", true, own, false, "", "none"}, Answer::heartbeat},
      {"the page", {"/", true, own}, Answer::page},
      {"any other path, any origin", {"/x", true, "localhost:47813", true, "https://evil.example", "cross-site"}, Answer::page},
      {"a rebound name", {"/", true, "evil.example"}, Answer::misdirected},
      {"a rebound name with our port", {"/ping", true, "evil.example:47813"}, Answer::misdirected},
      {"a foreign preflight", {"/ping", true, "evil.example", true, "https://evil.example"}, Answer::misdirected},
      {"a foreign page's request", {"/ping", true, own, true, "https://evil.example"}, Answer::forbidden},
      {"a sandboxed frame", {"/ping", true, own, true, "null"}, Answer::forbidden},
      {"an image tag on a foreign page", {"/ping", true, own, false, "", "cross-site"}, Answer::forbidden},
      {"another local site", {"/ping", true, own, false, "", "same-site"}, Answer::forbidden},
  };
  for (const Case& c : cases) EXPECT_EQ(decide(c.facts, kPort), c.answer) << c.what;
}

}  // namespace

/*
 * Checks the request rules through tables of cases: each row gives an input and the result
 * expected of it, and a loop feeds the rows to the function under test. The host, origin and
 * revision tables call their parsers directly, while the two larger ones go through decide and so
 * also fix the order of its checks. Rows for decide are built either from scratch by factsOf or by
 * altering one valid write from progressPut. Each expectation prints its input or description,
 * which tells the rows of a table apart when one fails.
 */
#include "request_rules.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned short kPort = 47813;
// 1048576 bytes, the largest length the rows below expect to be accepted.
constexpr std::uint64_t kLimit = 1 << 20;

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

// An origin is scheme, host and port together, so https on the same address is another origin, and
// so is another port on it. The row with a trailing slash fails because an origin carries no path
// and the comparison takes the whole text. Browsers send "null" for an origin they will not name,
// such as a sandboxed frame.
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

// A request's facts as the table below lists them; the rest as no header gives them.
RequestFacts factsOf(std::string_view path, bool hasHost, std::string_view host,
                     bool hasOrigin = false, std::string_view origin = {},
                     std::string_view fetchSite = {}) {
  // The method stays empty, which suits the table below: decide does not look at it for a
  // heartbeat or a page, and none of those rows asks for /progress.
  RequestFacts facts;
  facts.path = path;
  facts.hasHost = hasHost;
  facts.host = host;
  facts.hasOrigin = hasOrigin;
  facts.origin = origin;
  facts.fetchSite = fetchSite;
  return facts;
}

// Several rows pin the order of the checks. A foreign host is misdirected even for "/", because
// the host comes before the path; the preflight row has both a foreign host and a foreign origin
// and still gets misdirected. "/x" with a foreign origin gets the page, because the path comes
// before the sender. The image tag and same-site rows carry no Origin, so the fetch site alone
// must refuse them.
TEST(RequestRules, OnlyThisAddressGetsAnswersAndOnlyThePageKeepsItAlive) {
  const char* own = "127.0.0.1:47813";
  struct Case {
    const char* what;
    RequestFacts facts;
    Answer answer;
  } cases[] = {
      {"the page's heartbeat", factsOf("/ping", true, own, false, "", "same-origin"), Answer::heartbeat},
      {"a heartbeat from a plain client", factsOf("/ping", true, own), Answer::heartbeat},
      {"an HTTP/1.0 client without Host", factsOf("/ping", false, ""), Answer::heartbeat},
      {"own origin", factsOf("/ping", true, own, true, "http://127.0.0.1:47813"), Answer::heartbeat},
      {"the learner typing /ping", factsOf("/ping", true, own, false, "", "none"), Answer::heartbeat},
      {"the page", factsOf("/", true, own), Answer::page},
      {"any other path, any origin", factsOf("/x", true, "localhost:47813", true, "https://evil.example", "cross-site"), Answer::page},
      {"a rebound name", factsOf("/", true, "evil.example"), Answer::misdirected},
      {"a rebound name with our port", factsOf("/ping", true, "evil.example:47813"), Answer::misdirected},
      {"a foreign preflight", factsOf("/ping", true, "evil.example", true, "https://evil.example"), Answer::misdirected},
      {"a foreign page's request", factsOf("/ping", true, own, true, "https://evil.example"), Answer::forbidden},
      {"a sandboxed frame", factsOf("/ping", true, own, true, "null"), Answer::forbidden},
      {"an image tag on a foreign page", factsOf("/ping", true, own, false, "", "cross-site"), Answer::forbidden},
      {"another local site", factsOf("/ping", true, own, false, "", "same-site"), Answer::forbidden},
  };
  for (const Case& c : cases) EXPECT_EQ(decide(c.facts, kPort, kLimit), c.answer) << c.what;
}

// A progress request from the page, as the browser sends it; each case changes one thing.
RequestFacts progressPut() {
  // These facts pass every check in decide and decideProgress, so whatever refusal a row gets
  // comes from its own change. The length of 120 lies far below the limit, and the tag keeps its
  // inner quotes because revisionOfTag demands them.
  RequestFacts facts;
  facts.path = "/progress";
  facts.hasHost = true;
  facts.host = "127.0.0.1:47813";
  facts.hasOrigin = true;
  facts.origin = "http://127.0.0.1:47813";
  facts.fetchSite = "same-origin";
  facts.method = "PUT";
  facts.hasIfMatch = true;
  facts.ifMatch = "\"3\"";
  facts.contentType = "application/json";
  facts.contentLength = 120;
  return facts;
}

// Rows that break two rules at once show which is reported: a foreign POST is forbidden rather
// than notAllowed, and a foreign write without a revision is forbidden rather than needsRevision,
// so a foreign page learns nothing of the later checks. Methods and paths are compared with their
// case, unlike host names and content types, hence the "put" and "/Progress" rows. The lengths
// bracket the limit: 1048576 is written, 1048577 is too large, and an absent length is let
// through.
TEST(RequestRules, ProgressIsReadAndWrittenOnlyByThePageWithARevisionAndJson) {
  struct Case {
    const char* what;
    void (*change)(RequestFacts&);
    Answer answer;
  } cases[] = {
      {"the page's write", [](RequestFacts&) {}, Answer::writeProgress},
      {"the page's read", [](RequestFacts& f) { f.method = "GET"; f.hasOrigin = false; }, Answer::readProgress},
      {"a write from a plain client", [](RequestFacts& f) { f.hasOrigin = false; f.fetchSite = ""; }, Answer::writeProgress},
      {"a chunked write", [](RequestFacts& f) { f.contentLength.reset(); }, Answer::writeProgress},
      {"a write of exactly the limit", [](RequestFacts& f) { f.contentLength = kLimit; }, Answer::writeProgress},
      {"json with a charset", [](RequestFacts& f) { f.contentType = "Application/JSON ; charset=utf-8"; }, Answer::writeProgress},
      {"the first write", [](RequestFacts& f) { f.ifMatch = "\"0\""; }, Answer::writeProgress},
      {"a rebound name", [](RequestFacts& f) { f.host = "evil.example:47813"; }, Answer::misdirected},
      {"a rebound name reading", [](RequestFacts& f) { f.method = "GET"; f.host = "evil.example"; }, Answer::misdirected},
      {"a foreign page", [](RequestFacts& f) { f.origin = "https://evil.example"; }, Answer::forbidden},
      {"a foreign page reading", [](RequestFacts& f) { f.method = "GET"; f.origin = "null"; }, Answer::forbidden},
      {"another local site", [](RequestFacts& f) { f.hasOrigin = false; f.fetchSite = "same-site"; }, Answer::forbidden},
      {"a foreign page's form", [](RequestFacts& f) { f.method = "POST"; f.origin = "https://evil.example"; }, Answer::forbidden},
      {"a foreign page without a revision", [](RequestFacts& f) { f.hasIfMatch = false; f.fetchSite = "cross-site"; }, Answer::forbidden},
      {"POST", [](RequestFacts& f) { f.method = "POST"; }, Answer::notAllowed},
      {"HEAD", [](RequestFacts& f) { f.method = "HEAD"; }, Answer::notAllowed},
      {"a preflight", [](RequestFacts& f) { f.method = "OPTIONS"; }, Answer::notAllowed},
      {"DELETE", [](RequestFacts& f) { f.method = "DELETE"; }, Answer::notAllowed},
      {"lower-case put", [](RequestFacts& f) { f.method = "put"; }, Answer::notAllowed},
      {"no revision", [](RequestFacts& f) { f.hasIfMatch = false; }, Answer::needsRevision},
      {"an empty revision", [](RequestFacts& f) { f.ifMatch = ""; }, Answer::needsRevision},
      {"any revision", [](RequestFacts& f) { f.ifMatch = "*"; }, Answer::needsRevision},
      {"a revision without quotes", [](RequestFacts& f) { f.ifMatch = "3"; }, Answer::needsRevision},
      {"a weak tag", [](RequestFacts& f) { f.ifMatch = "W/\"3\""; }, Answer::needsRevision},
      {"no type", [](RequestFacts& f) { f.contentType = ""; }, Answer::notJson},
      {"a form", [](RequestFacts& f) { f.contentType = "application/x-www-form-urlencoded"; }, Answer::notJson},
      {"plain text", [](RequestFacts& f) { f.contentType = "text/plain;charset=UTF-8"; }, Answer::notJson},
      {"a json look-alike", [](RequestFacts& f) { f.contentType = "application/jsonp"; }, Answer::notJson},
      {"one byte too many", [](RequestFacts& f) { f.contentLength = kLimit + 1; }, Answer::tooLarge},
      {"a huge length", [](RequestFacts& f) { f.contentLength = ~0ull; }, Answer::tooLarge},
      {"a path below it gets the page", [](RequestFacts& f) { f.path = "/progress/"; }, Answer::page},
      {"another case gets the page", [](RequestFacts& f) { f.path = "/Progress"; }, Answer::page},
  };
  for (const Case& c : cases) {
    // Built anew for each row, so a change made by one lambda cannot leak into the next.
    RequestFacts facts = progressPut();
    c.change(facts);
    EXPECT_EQ(decide(facts, kPort, kLimit), c.answer) << c.what;
  }
}

// The row with 19 nines would still fit in 64 bits and is refused by its digit count alone. A lone
// quote is both front and back of its tag, so only the length check stops it from passing as
// quoted. The list of two tags also starts and ends with a quote; it fails at the quote right
// after the 1, which is not a digit.
TEST(RequestRules, RevisionTagsAreQuotedWholeNumbersInTheirShortestForm) {
  struct Case {
    const char* tag;
    std::optional<std::uint64_t> revision;
  } cases[] = {
      {"\"0\"", 0}, {"\"1\"", 1}, {"\"42\"", 42},
      {"\"999999999999999999\"", 999999999999999999ull},
      {"\"9999999999999999999\"", std::nullopt},  // past 18 digits
      {"\"007\"", std::nullopt}, {"\"-1\"", std::nullopt}, {"\"1.0\"", std::nullopt},
      {"\" 1\"", std::nullopt}, {"\"\"", std::nullopt}, {"\"", std::nullopt},
      {"\"1\", \"2\"", std::nullopt}, {"1", std::nullopt}, {"W/\"1\"", std::nullopt},
      {"*", std::nullopt}, {"", std::nullopt}, {"\"1", std::nullopt},
  };
  // Comparing optionals keeps revision 0 apart from no revision, which a plain number could not
  // do.
  for (const Case& c : cases) EXPECT_EQ(revisionOfTag(c.tag), c.revision) << c.tag;
}

}  // namespace

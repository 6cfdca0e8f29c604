// isQuilloraAt against small one-connection servers on the loopback address.
#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <string>
#include <thread>

#include "http_server.h"

namespace {

namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// Accepts one connection, reads its request's header, sends `answer` (nothing when
// empty) and holds the connection until the client closes it.
class OneShotServer {
 public:
  explicit OneShotServer(std::string answer)
      : acceptor_(io_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)),
        thread_([this, answer = std::move(answer)] { serve(answer); }) {}
  ~OneShotServer() { thread_.join(); }
  unsigned short port() const { return acceptor_.local_endpoint().port(); }

 private:
  void serve(const std::string& answer) {
    boost::system::error_code ec;
    tcp::socket socket(io_);
    acceptor_.accept(socket, ec);
    if (ec) return;
    std::string request;
    net::read_until(socket, net::dynamic_buffer(request), "\r\n\r\n", ec);
    if (!answer.empty()) net::write(socket, net::buffer(answer), ec);
    char rest[256];
    while (!ec) socket.read_some(net::buffer(rest), ec);
  }

  net::io_context io_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

}  // namespace

TEST(IsQuilloraAt, KnowsTheAppByItsAnswerAndGivesUpOnASilentHolderInTime) {
  const std::chrono::milliseconds timeout{500};
  struct Case {
    const char* name;
    std::string answer;
    bool quillora;
  } cases[] = {
      {"this app", "HTTP/1.1 204 No Content\r\nX-Quillora: 1\r\n\r\n", true},
      {"a 204 without the app's name", "HTTP/1.1 204 No Content\r\n\r\n", false},
      {"another program's page",
       "HTTP/1.1 200 OK\r\nX-Quillora: 1\r\nContent-Length: 2\r\n\r\nhi", false},
      {"not HTTP", "SSH-2.0-OpenSSH_9.2\r\n\r\n", false},
      // Reads the request and never answers: the probe's read is still pending when
      // its time runs out, and must end without touching what it has let go.
      {"a silent holder", "", false},
  };
  for (const Case& c : cases) {
    OneShotServer server(c.answer);
    const auto start = Clock::now();
    EXPECT_EQ(isQuilloraAt("127.0.0.1", server.port(), timeout), c.quillora) << c.name;
    EXPECT_LT(Clock::now() - start, timeout + std::chrono::milliseconds(1500)) << c.name;
  }
}

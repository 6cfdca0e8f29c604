// The server over real HTTP on a free loopback port, and isQuilloraAt against small
// one-connection servers.
#include "http_server.h"

#include <gtest/gtest.h>

#include <boost/asio.hpp>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"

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

// The status code of one GET of `path`, with `acceptEncoding` when not empty.
int statusOf(unsigned short port, const std::string& path, const std::string& acceptEncoding) {
  net::io_context io;
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nConnection: close\r\n";
  if (!acceptEncoding.empty()) request += "Accept-Encoding: " + acceptEncoding + "\r\n";
  net::write(socket, net::buffer(request + "\r\n"));
  std::string answer;
  boost::system::error_code ec;
  net::read_until(socket, net::dynamic_buffer(answer), "\r\n", ec);
  if (answer.compare(0, 9, "HTTP/1.1 ") != 0 || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

}  // namespace

TEST(HttpServer, StoredGzipThatDoesNotDecodeIsAnswered500EveryTimeAndNeverAsAnEmptyFile) {
  const std::string broken = "stored as gzip, but not gzip";
  const std::vector<EmbeddedFile> files{{"/", broken, true, 100, {}}};
  Heartbeat heartbeat(0);
  ProgressStore store(fileOps(), "");
  HttpServer server(heartbeat, store, files);
  ASSERT_TRUE(server.listen("127.0.0.1", 0));
  std::thread serving([&] { server.serve(); });
  const unsigned short port = server.port();
  EXPECT_EQ(statusOf(port, "/", ""), 500) << "a client that refuses gzip";
  EXPECT_EQ(statusOf(port, "/level/3", "identity"), 500) << "asked again: the failure is not kept";
  EXPECT_EQ(statusOf(port, "/", "gzip"), 200) << "a gzip client gets the stored bytes as they are";
  EXPECT_EQ(statusOf(port, "/ping", ""), 204);
  server.stop();
  serving.join();
}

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

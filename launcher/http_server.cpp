// All of the launcher's Boost.Beast code lives here: each file including it costs
// about 15 s to compile.
#include "http_server.h"

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdint>
#include <limits>

#include "platform.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr std::string_view kHeartbeatPath = "/ping";
// Browsers may send cookies other local servers set for 127.0.0.1; allow as much
// header as common servers do.
constexpr std::uint32_t kHeaderLimit = 1 << 20;
// Pause before accepting again after a failed accept, so an exhausted process
// does not spin.
constexpr std::chrono::milliseconds kAcceptPause{100};

// A request body type that reads and drops whatever the client sends: no handler
// looks at it, and it must not pile up in memory.
struct DiscardBody {
  struct value_type {};

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(http::header<isRequest, Fields>&, value_type&) {}
    void init(const boost::optional<std::uint64_t>&, beast::error_code& ec) { ec = {}; }
    template <class Buffers>
    std::size_t put(const Buffers& buffers, beast::error_code& ec) {
      ec = {};
      return net::buffer_size(buffers);
    }
    void finish(beast::error_code& ec) { ec = {}; }
  };
};

using Request = http::request<DiscardBody>;

// The path without its query string.
std::string_view pathOf(beast::string_view target) {
  std::string_view t(target.data(), target.size());
  return t.substr(0, t.find('?'));
}

bool isBrokenForGood(const beast::error_code& ec) {
  return ec == net::error::operation_aborted || ec == net::error::bad_descriptor ||
         ec == net::error::invalid_argument || ec == net::error::not_socket ||
         ec == net::error::operation_not_supported;
}

// One connection: read a request, answer it, repeat while the client keeps the
// connection alive. Lives as long as an operation holds it.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket socket, std::string_view page, Heartbeat& heartbeat)
      : socket_(std::move(socket)), page_(page), heartbeat_(heartbeat) {}

  void start() { read(); }

 private:
  void read() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    http::async_read(socket_, buffer_, *parser_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (!ec) self->answer(self->parser_->get());
                       // On error (the client left, or sent garbage) the connection
                       // is dropped with the last reference.
                     });
  }

  void answer(const Request& req) {
    if (pathOf(req.target()) == kHeartbeatPath) {
      heartbeat_.stamp(unixSeconds());
      // No prepare_payload(): it would add "Content-Length: 0" to the 204.
      auto res = std::make_shared<http::response<http::empty_body>>(http::status::no_content,
                                                                   req.version());
      res->keep_alive(req.keep_alive());
      send(res);
    } else if (req.method() == http::verb::head) {
      auto res = std::make_shared<http::response<http::empty_body>>(http::status::ok,
                                                                   req.version());
      setPageHeaders(*res);
      res->content_length(page_.size());
      res->keep_alive(req.keep_alive());
      send(res);
    } else {
      // The body is a view of the embedded page: one write, no copy.
      auto res = std::make_shared<http::response<http::span_body<const char>>>(
          http::status::ok, req.version());
      setPageHeaders(*res);
      res->body() = http::span_body<const char>::value_type(page_.data(), page_.size());
      res->content_length(page_.size());
      res->keep_alive(req.keep_alive());
      send(res);
    }
  }

  template <class Fields>
  static void setPageHeaders(http::header<false, Fields>& res) {
    res.set(http::field::content_type, "text/html; charset=utf-8");
    res.set(http::field::cache_control, "no-store");
  }

  template <class Response>
  void send(const std::shared_ptr<Response>& res) {
    http::async_write(socket_, *res,
                      [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
                        if (ec) return;  // a failed write is ignored; the connection goes
                        if (res->need_eof()) {
                          beast::error_code ignored;
                          self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
                          return;
                        }
                        self->read();
                      });
  }

  tcp::socket socket_;
  beast::flat_buffer buffer_;
  boost::optional<http::request_parser<DiscardBody>> parser_;
  std::string_view page_;
  Heartbeat& heartbeat_;
};

}  // namespace

struct HttpServer::Impl {
  Impl(std::string_view pageBytes, Heartbeat& lastHeartbeat)
      : page(pageBytes), heartbeat(lastHeartbeat), acceptor(io), pause(io) {}

  void accept() {
    acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
      if (!ec) {
        std::make_shared<Session>(std::move(socket), page, heartbeat)->start();
        accept();
        return;
      }
      if (isBrokenForGood(ec)) return;  // nothing left to do: serve() returns
      // Out of descriptors, or a connection that died in the queue: try again soon.
      pause.expires_after(kAcceptPause);
      pause.async_wait([this](beast::error_code) { accept(); });
    });
  }

  std::string_view page;
  Heartbeat& heartbeat;
  net::io_context io{1};
  tcp::acceptor acceptor;
  net::steady_timer pause;
};

HttpServer::HttpServer(std::string_view page, Heartbeat& heartbeat)
    : impl_(std::make_unique<Impl>(page, heartbeat)) {}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const std::string& host, unsigned short port) {
  beast::error_code ec;
  const auto address = net::ip::make_address(host, ec);
  if (ec) return false;
  const tcp::endpoint endpoint(address, port);
  // Not the acceptor constructor taking an endpoint: it turns on address reuse by
  // itself, which on some systems lets a second instance bind.
  tcp::acceptor& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol(), ec);
  if (!ec && !prepareListener(static_cast<std::intptr_t>(acceptor.native_handle())))
    ec = net::error::invalid_argument;
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    beast::error_code ignored;
    acceptor.close(ignored);
    return false;
  }
  return true;
}

unsigned short HttpServer::port() const {
  beast::error_code ec;
  if (!impl_->acceptor.is_open()) return 0;
  const auto endpoint = impl_->acceptor.local_endpoint(ec);
  return ec ? 0 : endpoint.port();
}

void HttpServer::serve() {
  if (!impl_->acceptor.is_open()) return;
  impl_->accept();
  impl_->io.run();
}

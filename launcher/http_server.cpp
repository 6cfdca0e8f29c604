// All of the launcher's Boost.Beast code lives here: each file including it costs
// about 15 s to compile.
#include "http_server.h"

#include <boost/asio.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "ascii_case.h"
#include "connection_table.h"
#include "content_coding.h"
#include "fault_tolerant_run.h"
#include "json_check.h"
#include "page_data.h"
#include "plain_files.h"
#include "platform.h"
#include "progress_store.h"
#include "request_rules.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;
// Sockets and timers bound to the one event loop's own executor, not Asio's default
// polymorphic one, whose type-erased wrappers are a good part of the program's code.
using Executor = net::io_context::executor_type;
using Socket = tcp::socket::rebind_executor<Executor>::other;
using Acceptor = tcp::acceptor::rebind_executor<Executor>::other;
using Timer = net::steady_timer::rebind_executor<Executor>::other;
// Every answer is one type, its body a view of bytes that outlive it (embedded, decoded
// and kept, or a literal): one write path in the program, not one per kind of body.
using Body = http::span_body<const char>;
using Response = http::response<Body>;

namespace {

// Larger than any header a browser sends to a local address, cookies included
// (common servers allow 16 to 32 KB).
constexpr std::uint32_t kHeaderLimit = 64 * 1024;
// A connection's read buffer: the header, plus room for a chunk-size line or a trailer
// after it. Past this the request is refused and the connection closed.
constexpr std::size_t kBufferLimit = kHeaderLimit + 4 * 1024;
// All connections' read buffers together stay under this; a connection whose buffer
// would grow past it is refused. Buffers this small or smaller are always granted, so
// the page's own small requests are never turned away.
constexpr std::size_t kBufferBudget = 4 << 20;
constexpr std::size_t kSmallBuffer = 4 * 1024;
// A whole request must arrive within this of the connection turning to wait for it,
// which also closes kept-alive connections left idle this long.
constexpr Clock::duration kRequestDeadline = std::chrono::seconds(30);
// An answer the client has not taken within this is given up, with its connection: a
// client that never reads must not hold a place for long.
constexpr Clock::duration kWriteDeadline = std::chrono::seconds(10);
// All progress bodies being read at once stay under this; past it a write is refused
// as busy, so many large writes at once cannot exhaust memory.
constexpr std::size_t kBodyBudget = 16 << 20;
// After refusing a request: how long to read and drop what the client still sends,
// so that the answer is not lost to a reset.
constexpr Clock::duration kLingerTime = std::chrono::seconds(2);
// Descriptors kept for everything that is not a connection (listener, event loop,
// watchdog, starting a browser), and the most connections ever held.
constexpr std::size_t kReservedDescriptors = 32;
constexpr std::size_t kMaxConnections = 1000;
// Each connection's send buffer: the largest answer a local browser takes in a few
// rounds, and little memory held for a client that stops reading.
constexpr int kSendBuffer = 64 * 1024;
// Pause before accepting again after a failed accept, so an exhausted process
// does not spin.
constexpr std::chrono::milliseconds kAcceptPause{100};

// The bytes held by all connections' read buffers.
struct BufferPool {
  std::size_t used = 0;
};

// Counts read buffers against the pool. A refused allocation throws length_error,
// which Beast turns into a buffer_overflow result for that one read.
template <class T>
class PoolAllocator {
 public:
  using value_type = T;
  explicit PoolAllocator(BufferPool& pool) noexcept : pool_(&pool) {}
  template <class U>
  PoolAllocator(const PoolAllocator<U>& other) noexcept : pool_(other.pool_) {}

  T* allocate(std::size_t n) {
    const std::size_t bytes = n * sizeof(T);
    if (bytes > kSmallBuffer && pool_->used + bytes > kBufferBudget)
      throw std::length_error("read buffers over budget");
    T* p = std::allocator<T>().allocate(n);
    pool_->used += bytes;
    return p;
  }
  void deallocate(T* p, std::size_t n) noexcept {
    pool_->used -= n * sizeof(T);
    std::allocator<T>().deallocate(p, n);
  }
  template <class U>
  bool operator==(const PoolAllocator<U>& other) const noexcept {
    return pool_ == other.pool_;
  }
  template <class U>
  bool operator!=(const PoolAllocator<U>& other) const noexcept {
    return pool_ != other.pool_;
  }

  BufferPool* pool_;
};

using ReadBuffer = beast::basic_flat_buffer<PoolAllocator<char>>;

// The path without its query string.
std::string_view pathOf(const std::string& target) {
  return std::string_view(target).substr(0, target.find('?'));
}

// The bytes held by all progress bodies being read.
struct BodyBudget {
  std::size_t used = 0;
};

// Beast's parser, keeping only what the answer depends on: no other header fields are
// stored and the body is dropped as it arrives, so a request costs no memory beyond
// the read buffer; only a progress write keeps its body, up to a limit.
class RequestReader : public http::basic_parser<true> {
 public:
  RequestReader() {
    header_limit(kHeaderLimit);
    // The largest limit, not none: this Beast compares a known length with "none" as
    // always too long.
    body_limit(std::numeric_limits<std::uint64_t>::max());
  }
  ~RequestReader() override {
    if (budget_) budget_->used -= body.size();
  }

  // From now on the body is kept in `body`: reading fails (with overLimit set) past
  // `limit` bytes, or (with overBudget set) when all kept bodies would pass the budget.
  void keepBody(std::size_t limit, BodyBudget& budget) {
    limit_ = limit;
    budget_ = &budget;
  }

  http::verb method = http::verb::unknown;
  std::string methodName;
  int version = 11;
  std::string target;
  std::string host;
  std::string origin;
  std::string fetchSite;
  std::string acceptEncoding;  // repeated fields joined, as one list
  std::string ifMatch;         // the same
  std::string contentType;     // the same
  int hostCount = 0;
  bool hasOrigin = false;
  bool hasIfMatch = false;
  std::string body;
  bool overLimit = false;
  bool overBudget = false;

 private:
  static void join(std::string& list, beast::string_view value) {
    if (!list.empty()) list += ',';
    list.append(value.data(), value.size());
  }

  std::size_t take(beast::string_view bytes, beast::error_code& ec) {
    if (!budget_) return bytes.size();
    overLimit = body.size() + bytes.size() > limit_;
    overBudget = !overLimit && budget_->used + bytes.size() > kBodyBudget;
    if (overLimit || overBudget) {
      ec = http::error::body_limit;
      return 0;
    }
    body.append(bytes.data(), bytes.size());
    budget_->used += bytes.size();
    return bytes.size();
  }

  void on_request_impl(http::verb requestMethod, beast::string_view requestMethodName,
                       beast::string_view requestTarget, int httpVersion,
                       beast::error_code&) override {
    method = requestMethod;
    methodName.assign(requestMethodName.data(), requestMethodName.size());
    version = httpVersion;
    target.assign(requestTarget.data(), requestTarget.size());
  }
  void on_response_impl(int, beast::string_view, int, beast::error_code&) override {}

  void on_field_impl(http::field name, beast::string_view nameString, beast::string_view value,
                     beast::error_code&) override {
    switch (name) {
      case http::field::host:
        ++hostCount;
        host.assign(value.data(), value.size());
        break;
      case http::field::origin:
        hasOrigin = true;
        origin.assign(value.data(), value.size());
        break;
      case http::field::accept_encoding:
        join(acceptEncoding, value);
        break;
      case http::field::if_match:
        hasIfMatch = true;
        join(ifMatch, value);
        break;
      case http::field::content_type:
        join(contentType, value);
        break;
      default:
        if (equalsIgnoringCase(std::string_view(nameString.data(), nameString.size()), "Sec-Fetch-Site"))
          fetchSite.assign(value.data(), value.size());
        break;
    }
  }

  // HTTP/1.1 requires exactly one Host; HTTP/1.0 clients may leave it out.
  void on_header_impl(beast::error_code& ec) override {
    if (hostCount > 1 || (hostCount == 0 && version >= 11)) ec = http::error::bad_field;
  }

  void on_body_init_impl(const boost::optional<std::uint64_t>&, beast::error_code&) override {}
  std::size_t on_body_impl(beast::string_view bytes, beast::error_code& ec) override {
    return take(bytes, ec);
  }
  void on_chunk_header_impl(std::uint64_t, beast::string_view, beast::error_code&) override {}
  std::size_t on_chunk_body_impl(std::uint64_t, beast::string_view bytes,
                                 beast::error_code& ec) override {
    return take(bytes, ec);
  }
  void on_finish_impl(beast::error_code&) override {}

  std::size_t limit_ = 0;
  BodyBudget* budget_ = nullptr;
};

// The request as the rules see it; views into the reader.
RequestFacts factsOf(const RequestReader& req) {
  RequestFacts facts;
  facts.path = pathOf(req.target);
  facts.hasHost = req.hostCount == 1;
  facts.host = req.host;
  facts.hasOrigin = req.hasOrigin;
  facts.origin = req.origin;
  facts.fetchSite = req.fetchSite;
  facts.method = req.methodName;
  facts.hasIfMatch = req.hasIfMatch;
  facts.ifMatch = req.ifMatch;
  facts.contentType = req.contentType;
  if (const auto length = req.content_length()) facts.contentLength = *length;
  return facts;
}

// A revision as an entity tag.
std::string tagOf(std::uint64_t revision) { return '"' + std::to_string(revision) + '"'; }

bool isBrokenForGood(const beast::error_code& ec) {
  return ec == net::error::operation_aborted || ec == net::error::bad_descriptor ||
         ec == net::error::invalid_argument || ec == net::error::not_socket ||
         ec == net::error::operation_not_supported;
}

// A read that ended in something other than a request: either the client left (or
// was closed by a deadline), or it sent something that is not HTTP and is answered.
bool isMalformed(const beast::error_code& ec) {
  return ec.category() == http::make_error_code(http::error::bad_field).category() &&
         ec != http::error::end_of_stream && ec != http::error::partial_message;
}

class Session;

// What the sessions share: the heartbeat, the progress store, the table of connections,
// the pools of read buffers and progress bodies, and the files decoded for clients
// without gzip. One thread runs them all.
struct Shared {
  Shared(Heartbeat& lastHeartbeat, ProgressStore& progressStore,
         const std::vector<EmbeddedFile>& servedFiles)
      : heartbeat(lastHeartbeat), store(progressStore), files(servedFiles) {}
  Heartbeat& heartbeat;
  // Used on the disk thread only.
  ProgressStore& store;
  const std::vector<EmbeddedFile>& files;
  // One thread of its own for the progress files: a write is flushed to the disk,
  // which can take long on a busy or slow one.
  net::thread_pool disk{1};
  BodyBudget bodies;
  PlainFiles plain;
  unsigned short port = 0;
  ConnectionTable table{0};
  std::unordered_map<ConnectionTable::Id, std::weak_ptr<Session>> sessions;
  BufferPool pool;
  // Drain target for lingering connections; its contents are never read. Held here,
  // not as a global, which the Windows build would store as 4 KB of zeros in the file.
  char discard[4096];
};

// One connection: read a request, answer it, repeat while the client keeps the
// connection alive. Lives as long as an operation holds it.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Shared& shared, Socket socket, ConnectionTable::Id id)
      : shared_(shared),
        socket_(std::move(socket)),
        timer_(socket_.get_executor()),
        buffer_(kBufferLimit, PoolAllocator<char>(shared.pool)),
        id_(id) {}

  ~Session() {
    shared_.table.remove(id_);
    shared_.sessions.erase(id_);
  }

  void start() { read(); }

  // Ends the connection at once; its pending operations finish with an error.
  void close() {
    beast::error_code ignored;
    socket_.close(ignored);
    timer_.cancel();
  }

 private:
  void read() {
    shared_.table.waiting(id_);
    // A large header's buffer goes back to the pool once its request is answered.
    if (buffer_.capacity() > kSmallBuffer && buffer_.size() <= kSmallBuffer)
      buffer_.shrink_to_fit();
    reader_.emplace();
    armDeadline(kRequestDeadline);
    http::async_read_header(socket_, buffer_, *reader_,
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              self->onHeader(ec);
                            });
  }

  // What the answer will be is known from the header: whether the body is kept or
  // dropped, or not read at all.
  void onHeader(const beast::error_code& ec) {
    if (ec) return onRead(ec);
    answer_ = decide(factsOf(*reader_), shared_.port, kProgressLimit);
    if (answer_ == Answer::tooLarge) {
      shared_.table.busy(id_);
      return sendText(http::status::payload_too_large, "Payload Too Large\n", false);
    }
    if (answer_ == Answer::writeProgress) reader_->keepBody(kProgressLimit, shared_.bodies);
    if (reader_->is_done()) return onRead(ec);
    http::async_read(socket_, buffer_, *reader_,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       self->onRead(ec);
                     });
  }

  void onRead(const beast::error_code& ec) {
    if (!ec) {
      shared_.table.busy(id_);
      answer();
    } else if (reader_->overLimit || reader_->overBudget) {
      // The rest of the body is not read: the connection ends after the answer.
      shared_.table.busy(id_);
      if (reader_->overLimit) sendText(http::status::payload_too_large, "Payload Too Large\n", false);
      else sendText(http::status::service_unavailable, "Service Unavailable\n", false);
    } else if (isMalformed(ec) && socket_.is_open()) {
      shared_.table.busy(id_);
      const bool tooLarge = !reader_->is_header_done() &&
                            (ec == http::error::header_limit || ec == http::error::buffer_overflow);
      refuse(tooLarge ? http::status::request_header_fields_too_large
                      : http::status::bad_request);
    } else {
      close();  // the client left, or a deadline or a newer connection closed it
    }
  }

  void answer() {
    const RequestReader& req = *reader_;
    const bool keepAlive = req.keep_alive();
    switch (answer_) {
      case Answer::heartbeat: {
        shared_.heartbeat.stamp(monotonicSeconds());
        // No prepare_payload(): it would add "Content-Length: 0" to the 204.
        auto res = std::make_shared<Response>(http::status::no_content, req.version);
        // Names the app, so that a second start knows who holds the port.
        res->set("X-Quillora", "1");
        res->keep_alive(req.keep_alive());
        send(res);
        return;
      }
      case Answer::misdirected:
        return sendText(http::status::misdirected_request, "Misdirected Request\n", keepAlive);
      case Answer::forbidden:
        return sendText(http::status::forbidden, "Forbidden\n", keepAlive);
      case Answer::readProgress:
        return readProgress();
      case Answer::writeProgress:
        return storeProgress();
      case Answer::notAllowed:
        return sendText(http::status::method_not_allowed, "Method Not Allowed\n", keepAlive,
                        {{http::field::allow, "GET, PUT"}});
      case Answer::needsRevision:
        return sendText(http::status::precondition_required, "Precondition Required\n", keepAlive);
      case Answer::notJson:
        return sendText(http::status::unsupported_media_type, "Unsupported Media Type\n", keepAlive);
      case Answer::tooLarge:  // answered once the header was read
      case Answer::page:
        break;
    }
    const EmbeddedFile& file = fileAt(shared_.files, pathOf(req.target));
    const bool gzip = file.gzipped && acceptsGzip(req.acceptEncoding);
    const std::string* plain = gzip || !file.gzipped ? nullptr : shared_.plain.of(file);
    // Stored data that does not decode is a fault of this program, not an empty file.
    if (file.gzipped && !gzip && !plain)
      return sendText(http::status::internal_server_error, "Internal Server Error\n", keepAlive);
    const std::string_view body = plain ? std::string_view(*plain) : file.bytes;
    auto res = std::make_shared<Response>(http::status::ok, req.version);
    setFileHeaders(*res, file, gzip);
    // A view of the embedded (or decoded) bytes: one write, no copy. HEAD gets the
    // same headers and no body.
    if (req.method != http::verb::head) res->body() = Body::value_type(body.data(), body.size());
    res->content_length(body.size());
    res->keep_alive(req.keep_alive());
    send(res);
  }

  // What a call into the progress store came to.
  struct StoreOutcome {
    bool wellFormed = true;
    ProgressStore::Result result = ProgressStore::Result::unavailable;
    ProgressStore::Snapshot now;
  };

  // Runs `work` on the disk thread, then `done` with its outcome back on this one: a
  // disk slow to flush holds up this request alone, never the heartbeat. Meanwhile the
  // connection counts as writing: its answer is on its way, and it may make room.
  template <class Work>
  void atDisk(Work work, void (Session::*done)(const StoreOutcome&)) {
    shared_.table.writing(id_);
    net::post(shared_.disk, [self = shared_from_this(), work = std::move(work), done]() mutable {
      StoreOutcome outcome = work(self->shared_.store);
      const auto executor = self->socket_.get_executor();
      // The session goes back with the outcome, so that it is never let go on this thread.
      net::post(executor, [self = std::move(self), outcome = std::move(outcome), done]() {
        ((*self).*done)(outcome);
      });
    });
  }

  void readProgress() {
    atDisk(
        [](ProgressStore& store) {
          StoreOutcome outcome;
          outcome.result = store.current(outcome.now);
          return outcome;
        },
        &Session::sendProgress);
  }

  // The stored document as it was sent, or 503 when the data folder cannot be used.
  void sendProgress(const StoreOutcome& outcome) {
    const bool keepAlive = reader_->keep_alive();
    if (outcome.result != ProgressStore::Result::ok)
      return sendText(http::status::service_unavailable, "Service Unavailable\n", keepAlive);
    const ProgressStore::Snapshot& now = outcome.now;
    auto res = std::make_shared<Response>(http::status::ok, reader_->version);
    res->set(http::field::content_type, "application/json");
    res->set(http::field::cache_control, "no-store");
    res->set(http::field::etag, tagOf(now.revision));
    res->set("X-Content-Type-Options", "nosniff");
    res->set("Cross-Origin-Resource-Policy", "same-origin");
    res->body() = Body::value_type(now.text->data(), now.text->size());
    res->prepare_payload();
    res->keep_alive(keepAlive);
    send(res, now.text);
  }

  // Stores the body as the next revision when it is JSON and based on the current one.
  // The body stays in the reader, untouched until the answer is sent.
  void storeProgress() {
    const std::string_view body = reader_->body;
    const std::uint64_t basedOn = *revisionOfTag(reader_->ifMatch);
    atDisk(
        [body, basedOn](ProgressStore& store) {
          StoreOutcome outcome;
          outcome.wellFormed = isWellFormedJson(body);
          if (outcome.wellFormed) outcome.result = store.write(basedOn, body, outcome.now);
          return outcome;
        },
        &Session::sendStored);
  }

  void sendStored(const StoreOutcome& outcome) {
    const RequestReader& req = *reader_;
    if (!outcome.wellFormed)
      return sendText(http::status::bad_request, "Bad Request\n", req.keep_alive());
    switch (outcome.result) {
      case ProgressStore::Result::ok: {
        auto res = std::make_shared<Response>(http::status::no_content, req.version);
        res->set(http::field::etag, tagOf(outcome.now.revision));
        res->keep_alive(req.keep_alive());
        return send(res);
      }
      case ProgressStore::Result::stale:
        return sendText(http::status::precondition_failed, "Precondition Failed\n",
                        req.keep_alive(), {{http::field::etag, tagOf(outcome.now.revision)}});
      case ProgressStore::Result::writeFailed:
        return sendText(http::status::insufficient_storage, "Insufficient Storage\n", req.keep_alive());
      case ProgressStore::Result::unavailable:
        break;
    }
    sendText(http::status::service_unavailable, "Service Unavailable\n", req.keep_alive());
  }

  static void setFileHeaders(Response& res, const EmbeddedFile& file, bool gzip) {
    for (const PageHeader& h : file.headers)
      res.set(beast::string_view(h.name.data(), h.name.size()),
              beast::string_view(h.value.data(), h.value.size()));
    // Caches must keep the two forms apart.
    if (file.gzipped) res.set(http::field::vary, "Accept-Encoding");
    if (gzip) res.set(http::field::content_encoding, "gzip");
  }

  struct Field {
    http::field name;
    std::string value;
  };

  void sendText(http::status status, std::string_view literal, bool keepAlive,
                std::initializer_list<Field> fields = {}) {
    auto res = std::make_shared<Response>(status, reader_->version);
    res->set(http::field::content_type, "text/plain; charset=utf-8");
    res->set("X-Content-Type-Options", "nosniff");
    for (const Field& f : fields) res->set(f.name, f.value);
    // HEAD gets the length and no body, as for the files.
    if (reader_->method != http::verb::head)
      res->body() = Body::value_type(literal.data(), literal.size());
    res->content_length(literal.size());
    res->keep_alive(keepAlive);
    send(res);
  }

  // Answers what cannot be read as a request, then ends the connection: what follows
  // in the stream cannot be trusted to be the next request.
  void refuse(http::status status) {
    sendText(status, status == http::status::bad_request ? "Bad Request\n"
                                                         : "Request Header Fields Too Large\n",
             false);
  }

  // `keep` holds what the body is a view of, for as long as the write lasts.
  void send(const std::shared_ptr<Response>& res, std::shared_ptr<const void> keep = nullptr) {
    shared_.table.writing(id_);
    armDeadline(kWriteDeadline);
    http::async_write(socket_, *res,
                      [self = shared_from_this(), res, keep](beast::error_code ec, std::size_t) {
                        if (ec) return self->close();  // a failed write ends the connection
                        if (res->need_eof()) return self->linger();
                        self->read();
                      });
  }

  // Sends the end of the stream, then drops what still arrives until the client
  // closes too or the linger time is over.
  void linger() {
    beast::error_code ignored;
    socket_.shutdown(Socket::shutdown_send, ignored);
    armDeadline(kLingerTime);
    drain();
  }

  void drain() {
    socket_.async_read_some(net::buffer(shared_.discard),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->close();
                              self->drain();
                            });
  }

  // One deadline at a time, on one timer that waits on: moving the deadline costs no
  // timer operation, and the timer, on waking early, waits again for the new one.
  void armDeadline(Clock::duration after) {
    deadline_ = Clock::now() + after;
    if (!timing_ || deadline_ < timer_.expiry()) waitDeadline();
  }

  void waitDeadline() {
    timing_ = true;
    timer_.expires_at(deadline_);
    timer_.async_wait([weak = weak_from_this()](beast::error_code ec) {
      auto self = weak.lock();
      // Cancelled: the connection closed, or a nearer deadline has its own wait.
      if (ec || !self) return;
      self->timing_ = false;
      if (!self->socket_.is_open()) return;
      if (Clock::now() < self->deadline_) return self->waitDeadline();
      self->close();
    });
  }

  Shared& shared_;
  Socket socket_;
  Timer timer_;
  Clock::time_point deadline_;
  bool timing_ = false;
  ReadBuffer buffer_;
  boost::optional<RequestReader> reader_;
  Answer answer_ = Answer::page;
  ConnectionTable::Id id_;
};

}  // namespace

struct HttpServer::Impl {
  Impl(Heartbeat& lastHeartbeat, ProgressStore& store, const std::vector<EmbeddedFile>& files)
      : shared(lastHeartbeat, store, files), acceptor(io), pause(io) {}

  void accept() {
    acceptor.async_accept([this](beast::error_code ec, Socket socket) {
      if (!ec) {
        accept();
        take(std::move(socket));
        return;
      }
      if (isBrokenForGood(ec)) return;  // nothing left to do: serve() returns
      // Out of descriptors, or a connection that died in the queue: try again soon.
      pause.expires_after(kAcceptPause);
      pause.async_wait([this](beast::error_code) { accept(); });
    });
  }

  // Holds a new connection, closing another (see ConnectionTable) when no more may
  // be held.
  void take(Socket socket) {
    // A fixed send buffer: the system's own grows to megabytes for a client that does
    // not read, and a thousand of them would hold gigabytes of the kernel's memory.
    beast::error_code ignored;
    socket.set_option(net::socket_base::send_buffer_size(kSendBuffer), ignored);
    const ConnectionTable::Id id = ++lastId;
    const auto closed = shared.table.admit(id);
    if (closed == id) return;  // every held connection is busy: this one is dropped
    if (closed) {
      auto found = shared.sessions.find(*closed);
      if (found != shared.sessions.end()) {
        if (auto session = found->second.lock()) session->close();
      }
    }
    try {
      auto session = std::make_shared<Session>(shared, std::move(socket), id);
      shared.sessions.emplace(id, session);
      session->start();
    } catch (...) {
      shared.table.remove(id);  // the connection is closed with its socket
    }
  }

  Shared shared;
  net::io_context io{1};
  Acceptor acceptor;
  Timer pause;
  ConnectionTable::Id lastId = 0;
};

HttpServer::HttpServer(Heartbeat& heartbeat, ProgressStore& store,
                       const std::vector<EmbeddedFile>& files)
    : impl_(std::make_unique<Impl>(heartbeat, store, files)) {}

HttpServer::~HttpServer() = default;

bool HttpServer::listen(const std::string& host, unsigned short port) {
  beast::error_code ec;
  const auto address = net::ip::make_address(host, ec);
  if (ec) return false;
  const tcp::endpoint endpoint(address, port);
  // Not the acceptor constructor taking an endpoint: it turns on address reuse by
  // itself, which on some systems lets a second instance bind.
  Acceptor& acceptor = impl_->acceptor;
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
  impl_->shared.port = this->port();
  const std::size_t descriptors = raiseDescriptorLimit();
  impl_->shared.table.setCapacity(std::min(
      kMaxConnections, descriptors > 2 * kReservedDescriptors ? descriptors - kReservedDescriptors
                                                              : descriptors / 2));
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
  // Whatever one connection's handling throws, that connection goes with the handler
  // that threw; the others are served on.
  runThroughFaults("a connection's handler", [this] { impl_->io.run(); });
}

void HttpServer::stop() { impl_->io.stop(); }

bool isQuilloraAt(const std::string& host, unsigned short port, std::chrono::milliseconds timeout) {
  beast::error_code ec;
  const auto address = net::ip::make_address(host, ec);
  if (ec) return false;
  net::io_context io{1};
  beast::flat_buffer buffer;
  http::request<http::empty_body> req{http::verb::get, "/ping", 11};
  req.set(http::field::host, host + ":" + std::to_string(port));
  req.keep_alive(false);
  // Only the header matters; whatever body a foreign server sends is never read.
  http::response_parser<http::empty_body> parser;
  parser.header_limit(8 * 1024);
  bool answered = false;
  // Declared after everything its operations use, so it goes first.
  Socket socket(io);
  socket.async_connect(tcp::endpoint(address, port), [&](beast::error_code connected) {
    if (connected) return;
    http::async_write(socket, req, [&](beast::error_code written, std::size_t) {
      if (written) return;
      http::async_read_header(socket, buffer, parser, [&](beast::error_code read, std::size_t) {
        if (read) return;
        const auto& res = parser.get();
        answered = res.result() == http::status::no_content && res["X-Quillora"] == "1";
      });
    });
  });
  io.run_for(timeout);
  // Out of time, an operation may still be pending, and on Windows the system writes
  // into its buffer until it completes: close the socket and let the cancelled
  // operations finish while buffer, request and parser are still here.
  socket.close(ec);
  io.restart();
  io.run();
  return answered;
}

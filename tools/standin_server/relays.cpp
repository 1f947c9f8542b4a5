#include "standin_server/relays.h"

#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "formats/text.h"

namespace quillnest_client::standin {
namespace {

// The callers that the client may still answer, by id.
class Callers {
 public:
  Callers() = default;
  Callers(const Callers&) = delete;

  ~Callers() {
    for (const auto& [id, caller] : by_id_) {
      caller->shut_down();
    }
  }

  void add(const std::string& id, std::shared_ptr<Socket> caller) {
    const std::lock_guard lock(lock_);
    by_id_[id] = std::move(caller);
  }

  void remove(const std::string& id) {
    const std::lock_guard lock(lock_);
    by_id_.erase(id);
  }

  void deliver(const ClientFrame& frame) {
    std::unique_lock lock(lock_);
    const auto found = by_id_.find(frame.id);
    if (found == by_id_.end()) {
      return;
    }
    const auto caller = found->second;
    if (frame.kind == ClientFrame::Kind::Close) {
      caller->finish_sending();
      by_id_.erase(found);
    } else {
      lock.unlock();
      caller->send(frame.data);
    }
  }

 private:
  std::mutex lock_;
  std::map<std::string, std::shared_ptr<Socket>, std::less<>> by_id_;
};

// A thread that waits on a socket. Releasing it shuts the socket down, which ends the thread.
class SocketThread {
 public:
  template <typename Work>
  SocketThread(const Socket& socket, Work work) : socket_(socket), thread_(std::move(work)) {}

  ~SocketThread() {
    socket_.shut_down();
    thread_.join();
  }

 private:
  const Socket& socket_;
  std::thread thread_;
};

void forward_caller(std::shared_ptr<ClientLink> link, std::weak_ptr<Callers> callers,
                    std::shared_ptr<Socket> caller, std::string id) {
  link->open(id);
  std::string bytes = caller->receive();
  // The client never closes a request that had no bytes, such as a browser's spare connection.
  if (const auto known = callers.lock(); known && bytes.empty() && link->mode() == "HTTP") {
    known->remove(id);
  }
  while (!bytes.empty() && link->data(id, bytes)) {
    bytes = caller->receive();
  }
  link->close(id);
}

void accept_callers(const std::shared_ptr<ClientLink>& link, const Socket& listener,
                    const std::shared_ptr<Callers>& callers) try {
  for (std::uint64_t id = 1;; ++id) {
    const auto caller = std::make_shared<Socket>(listener.accept());
    callers->add(std::to_string(id), caller);
    std::thread(forward_caller, link, callers, caller, std::to_string(id)).detach();
  }
} catch (const std::system_error&) {
  // Without its public port the session is of no use. A client that is still there reconnects.
  link->socket().shut_down();
}

}  // namespace

void relay_connections(const std::shared_ptr<ClientLink>& link, const Socket& listener) {
  const auto callers = std::make_shared<Callers>();
  const SocketThread acceptor(listener, [&] { accept_callers(link, listener, callers); });
  while (const auto frame = link->next_frame()) {
    callers->deliver(*frame);
  }
}

void relay_datagrams(ClientLink& link, const Socket& socket) {
  const SocketThread receiver(socket, [&] {
    while (const auto datagram = socket.receive_datagram()) {
      link.data(std::to_string(datagram->source_port), datagram->bytes);
    }
  });
  while (const auto frame = link.next_frame()) {
    if (const auto port = parse_decimal<std::uint16_t>(frame->id)) {
      socket.send_to(*port, frame->data);
    }
  }
}

}  // namespace quillnest_client::standin

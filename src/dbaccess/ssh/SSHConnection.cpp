/*
 * Runs an SSH port forward. Connect binds a loopback listener, opens a libssh session, checks the
 * server's host key against the known-hosts file (asking SSHHostKeyUI about unknown keys) and
 * authenticates, then hands the session to a pump thread. PumpLoop polls a wake pipe, the
 * listener, the session socket and every forwarded socket; it accepts local connections, opens a
 * direct-tcpip channel for each and moves bytes both ways one chunk at a time. Disconnect sets
 * Stop_, writes to the wake pipe, joins the thread and frees pipe, listener and session; Connect
 * calls it first, so each connect starts from nothing.
 */
#include "dbaccess/ssh/SSHConnection.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libssh/libssh.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>

#include "base/Exception.h"
#include "base/Folders.h"
#include "base/Log.h"
#include "dbaccess/ssh/SSHHostKeyUI.h"

namespace velmora {

namespace {

constexpr int PortsToTry = 20;
// Upper bound on each poll wait, so channel opens still pending and their timeouts are retried
// even when no descriptor becomes ready.
constexpr int PollMilliseconds = 10;
// Largest piece moved per direction per forward per round, and the size of the one read buffer all
// forwards share.
constexpr std::size_t ChunkSize = 64 * 1024;

std::string HostPort(const std::string& host, int port) { return host + ":" + std::to_string(port); }

// Each alphabet character adds six bits, and whenever eight or more are pending the top eight
// become a byte, so four characters give three bytes; '=' padding and any other character are
// skipped.
std::string DecodeBase64(const std::string& text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char ch : text) {
    int d = ch >= 'A' && ch <= 'Z'   ? ch - 'A'
            : ch >= 'a' && ch <= 'z' ? ch - 'a' + 26
            : ch >= '0' && ch <= '9' ? ch - '0' + 52
            : ch == '+'              ? 62
            : ch == '/'              ? 63
                                     : -1;
    if (d < 0) continue;
    value = (value << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  return out;
}

// The key's length in bits as ssh-keygen reports it.
int KeyBits(ssh_key key) {
  // Curve keys have fixed sizes; only RSA needs its modulus measured, and any other key type
  // reports 0 bits.
  switch (ssh_key_type(key)) {
    case SSH_KEYTYPE_ED25519:
      return 256;
    case SSH_KEYTYPE_ECDSA_P256:
      return 256;
    case SSH_KEYTYPE_ECDSA_P384:
      return 384;
    case SSH_KEYTYPE_ECDSA_P521:
      return 521;
    case SSH_KEYTYPE_RSA: {
      // Public key blob: string "ssh-rsa", mpint e, mpint n.
      char* b64 = nullptr;
      if (ssh_pki_export_pubkey_base64(key, &b64) != SSH_OK) return 0;
      std::string blob = DecodeBase64(b64);
      ssh_string_free_char(b64);
      const auto* p = reinterpret_cast<const unsigned char*>(blob.data());
      std::size_t len = blob.size(), at = 0;
      int bits = 0;
      // Each field is a 4-byte big-endian length followed by that many bytes; a truncated blob
      // stops the walk and leaves bits at 0.
      for (int field = 0; field < 3; ++field) {
        if (at + 4 > len) break;
        std::size_t n = (std::size_t(p[at]) << 24) | (std::size_t(p[at + 1]) << 16) | (std::size_t(p[at + 2]) << 8) |
                        std::size_t(p[at + 3]);
        at += 4;
        if (at + n > len) break;
        if (field == 2) {
          // Leading zero bytes of the mpint are skipped, then the significant bits of the first
          // nonzero byte are counted: 257 bytes with one leading zero and then 0xC3 give
          // (257-1-1)*8+8 = 2048.
          std::size_t i = 0;
          while (i < n && p[at + i] == 0) ++i;
          if (i < n) {
            int top = 0;
            for (unsigned char b = p[at + i]; b; b >>= 1) ++top;
            bits = static_cast<int>((n - i - 1) * 8) + top;
          }
        }
        at += n;
      }
      return bits;
    }
    default:
      return 0;
  }
}

// Any libssh failure gives "(unknown)" so the host-key messages still read; both libssh buffers
// are freed before returning.
std::string Fingerprint(ssh_key key) {
  unsigned char* hash = nullptr;
  std::size_t hashLen = 0;
  if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLen) != SSH_OK) return "(unknown)";
  char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLen);
  std::string fp = text ? text : "(unknown)";
  ssh_string_free_char(text);
  ssh_clean_pubkey_hash(&hash);
  return fp;
}

// One accepted local connection and its channel.
struct TForward {
  int Fd = -1;
  ssh_channel Channel = nullptr;
  // Set until ssh_channel_open_forward succeeds; meanwhile the socket is not read, and the
  // destructor frees the channel without closing it.
  bool Opening = true;
  bool SocketEof = false;
  // Makes ssh_channel_send_eof happen once per forward.
  bool EofSent = false;
  // Marks the forward for removal at the end of the round; its destructor then closes socket and
  // channel.
  bool Dead = false;
  // Channel bytes not yet sent to the socket; while non-empty the channel is not read again, which
  // bounds memory to one chunk.
  std::string ToSocket;
  // Socket bytes not yet written to the channel; while non-empty the socket is not read again.
  std::string ToChannel;
  // A channel open still pending TimeoutSeconds after this is given up.
  std::chrono::steady_clock::time_point Started = std::chrono::steady_clock::now();

  ~TForward() {
    if (Channel) {
      if (!Opening && !ssh_channel_is_closed(Channel)) ssh_channel_close(Channel);
      ssh_channel_free(Channel);
    }
    if (Fd >= 0) ::close(Fd);
  }
};

}  // namespace

// Throws if ssh_new fails, so S is never null afterwards; the destructor disconnects before
// freeing.
struct TSSHConnection::TSession {
  ssh_session S = nullptr;
  TSession() : S(ssh_new()) {
    if (!S) throw Exception("Can not create an SSH session");
  }
  ~TSession() {
    if (ssh_is_connected(S)) ssh_disconnect(S);
    ssh_free(S);
  }
};

// Tries ports start, start+1 and so on, at most count of them; a port outside 1..65535 ends the
// search, and a failing socket() returns -1 without trying further ports. The socket is
// non-blocking so PumpLoop can accept until none is left.
int ListenOnLoopback(int start, int count, int& port) {
  for (int i = 0; i < count; ++i) {
    int p = start + i;
    if (p <= 0 || p > 65535) break;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // Lets a port whose last connections linger in TIME_WAIT be used again;
    // a port another socket listens on still fails to bind.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(p));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 64) == 0) {
      port = p;
      return fd;
    }
    ::close(fd);
  }
  return -1;
}

TSSHConnection::TSSHConnection() = default;

// Stops the pump thread before the members it uses are destroyed.
TSSHConnection::~TSSHConnection() { Disconnect(); }

void TSSHConnection::Apply(const TSSHConnectionOption& option) {
  Host = option.SSHHost;
  Port = option.SSHPort;
  User = option.SSHUserName;
  Password = option.SSHPassword;
  // Without a password only a key can log on (agent or the user's default keys).
  AuthKind = option.SSHPassword.empty() ? "PublicKey" : "Password";
}

// Writes back only the fields Apply reads.
void TSSHConnection::ReadInto(TSSHConnectionOption& option) const {
  option.SSHHost = Host;
  option.SSHPort = Port;
  option.SSHUserName = User;
  option.SSHPassword = Password;
}

void TSSHConnection::SetRemote(const std::string& host, int port) {
  RemoteHost = host;
  RemotePort = port;
}

std::string TSSHConnection::KnownHostsPath() const {
  return KnownHostsFile.empty() ? AppDataFolder() + "known_hosts" : KnownHostsFile;
}

// Read across threads: Connect sets it, and the pump thread clears it when the session drops.
bool TSSHConnection::Active() const { return Running_.load(); }

void TSSHConnection::Connect() {
  Disconnect();
  if (Host.empty()) throw Exception("No SSH host given");
  if (Port <= 0 || Port > 65535) throw Exception("SSH port " + std::to_string(Port) + " is not a port number");
  if (RemotePort <= 0 || RemotePort > 65535)
    throw Exception("Database port " + std::to_string(RemotePort) + " can not be forwarded");

  int port = 0;
  // The listener is bound before any network traffic; if anything later fails, the catch closes
  // it.
  int fd = ListenOnLoopback(LocalPortStart, PortsToTry, port);
  if (fd < 0) throw Exception("Can not use SSH tunneling: bing listen port error.");
  try {
    Session_ = std::make_unique<TSession>();
    ssh_session s = Session_->S;
    std::string known = KnownHostsPath();
    // SSH_OPTIONS_TIMEOUT takes a long, hence the copy.
    long timeout = TimeoutSeconds;
    bool processConfig = false;  // ~/.ssh/config must not redirect the host or the user behind our back
    ssh_options_set(s, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(s, SSH_OPTIONS_HOST, Host.c_str());
    ssh_options_set(s, SSH_OPTIONS_PORT, &Port);
    if (!User.empty()) ssh_options_set(s, SSH_OPTIONS_USER, User.c_str());
    ssh_options_set(s, SSH_OPTIONS_TIMEOUT, &timeout);
    ssh_options_set(s, SSH_OPTIONS_KNOWNHOSTS, known.c_str());
    if (ssh_connect(s) != SSH_OK)
      throw Exception("Can not connect to SSH server " + HostPort(Host, Port) + ": " + ssh_get_error(s));
    // The host key is checked before authentication, so no password goes to an unverified server.
    CheckHostKey();
    Authenticate();
  } catch (...) {
    ::close(fd);
    Session_.reset();
    throw;
  }
  // Members are set only after success, so a failed Connect leaves the object disconnected.
  ListenFd_ = fd;
  // LocalPort() reports this port, and the next Connect starts its search here.
  LocalPortStart = port;
  // Self-pipe: Disconnect writes a byte to WakeFd_[1] so the poll in PumpLoop returns at once.
  if (::pipe2(WakeFd_, O_CLOEXEC | O_NONBLOCK) != 0) {
    int err = errno;
    Disconnect();
    throw Exception("Can not start the SSH tunnel: " + std::string(std::strerror(err)));
  }
  Stop_ = false;
  Running_ = true;
  Pump_ = std::thread([this] { PumpLoop(); });
  TLog::Logger().Info("SSH tunnel 127.0.0.1:" + std::to_string(port) + " -> " + HostPort(RemoteHost, RemotePort) +
                      " through " + (User.empty() ? "" : User + "@") + HostPort(Host, Port));
}

// A matching known key returns; a changed key, or a key of another type on record, always throws;
// an unknown key, or a missing known-hosts file, goes to SSHHostKeyUI, and only an accepted one is
// appended. Fingerprint and bit count are taken before the key is freed.
void TSSHConnection::CheckHostKey() {
  ssh_session s = Session_->S;
  ssh_key key = nullptr;
  if (ssh_get_server_publickey(s, &key) != SSH_OK)
    throw Exception("SSH server " + HostPort(Host, Port) + " sent no host key: " + ssh_get_error(s));
  std::string fp = Fingerprint(key);
  int bits = KeyBits(key);
  ssh_key_free(key);
  std::string where = HostPort(Host, Port);
  std::string known = KnownHostsPath();
  switch (ssh_session_is_known_server(s)) {
    case SSH_KNOWN_HOSTS_OK:
      return;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
      throw Exception("The host key of SSH server " + where + " has changed (the server sent " + fp +
                      "). The connection is refused: someone may be intercepting it. If the server's key was "
                      "replaced on purpose, remove its old entry from \"" +
                      known + "\" and connect again.");
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN: {
      TSSHHostKeyUI& ui = SSHHostKeyUI();
      // Without a person to ask, the error spells out the command that adds the key by hand, with
      // the same port, host and file.
      if (!ui.Interactive())
        throw Exception("The host key of SSH server " + where + " is not known (" + fp + ", " + std::to_string(bits) +
                        " bits) and nobody can confirm it in command-line mode. Check the fingerprint with the "
                        "server's administrator, then accept the key by adding it to the known-hosts file, for "
                        "example: ssh-keyscan -p " +
                        std::to_string(Port) + " " + Host + " >> \"" + known + "\"");
      std::string question =
          "The authenticity of server can not be verified.\r\nFingerprint for the key received from server: " + fp +
          ".\r\n" + "Key length: " + std::to_string(bits) + " bits.\r\n" +
          "Are you sure you want to continue connecting?";
      if (!ui.ConfirmHostKey(question)) throw Exception("The host key of SSH server " + where + " was not accepted.");
      // Stores the key in the file given by SSH_OPTIONS_KNOWNHOSTS, so the next Connect finds it.
      if (ssh_session_update_known_hosts(s) != SSH_OK)
        throw Exception("Can not store the host key of SSH server " + where + " in \"" + known +
                        "\": " + ssh_get_error(s));
      TLog::Logger().Info("SSH host key of " + where + " (" + fp + ") added to " + known);
      return;
    }
    case SSH_KNOWN_HOSTS_ERROR:
    default:
      throw Exception("Can not check the host key of SSH server " + where + " against \"" + known +
                      "\": " + ssh_get_error(s));
  }
}

// Uses a password when AuthKind is "Password"; otherwise a key file with Password as its
// passphrase, or libssh's agent and default keys. SSH_AUTH_ERROR quotes libssh's error text; any
// other result that is not a success is reported as a refusal.
void TSSHConnection::Authenticate() {
  ssh_session s = Session_->S;
  std::string who = (User.empty() ? std::string() : User + "@") + HostPort(Host, Port);
  int rc = SSH_AUTH_ERROR;
  bool byPassword = AuthKind == "Password";
  if (byPassword) {
    rc = ssh_userauth_password(s, nullptr, Password.c_str());
  } else if (!KeyFile.empty()) {
    ssh_key key = nullptr;
    if (ssh_pki_import_privkey_file(KeyFile.c_str(), Password.empty() ? nullptr : Password.c_str(), nullptr, nullptr,
                                    &key) != SSH_OK)
      throw Exception("Can not read the SSH key file \"" + KeyFile + "\" (wrong passphrase or not a private key)");
    rc = ssh_userauth_publickey(s, nullptr, key);
    ssh_key_free(key);
  } else {
    rc = ssh_userauth_publickey_auto(s, nullptr, Password.empty() ? nullptr : Password.c_str());
  }
  if (rc == SSH_AUTH_SUCCESS) return;
  if (rc == SSH_AUTH_ERROR) throw Exception("SSH authentication of " + who + " failed: " + ssh_get_error(s));
  throw Exception("SSH server " + HostPort(Host, Port) + " refused the " + (byPassword ? "password" : "public key") +
                  " of user " + User + ".");
}

// Can be called again, or without a connection: each step checks its own handle.
void TSSHConnection::Disconnect() noexcept {
  if (Pump_.joinable()) {
    Stop_ = true;
    char c = 'x';
    // Stop_ is set before the wake byte, so the woken thread sees it; if the write fails, the poll
    // timeout still ends the wait.
    [[maybe_unused]] ssize_t n = ::write(WakeFd_[1], &c, 1);
    Pump_.join();
  }
  for (int& fd : WakeFd_) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // PumpLoop may already have closed the listener and set ListenFd_ to -1 after losing the
  // session.
  if (ListenFd_ >= 0) ::close(ListenFd_);
  ListenFd_ = -1;
  // The session is freed only after the thread that used it has joined.
  Session_.reset();
  Running_ = false;
  OpenForwards_ = 0;
}

// Owns the session from Connect to Disconnect. Every forward moves at most one
// chunk per direction per round, and reads a side only when what it read
// before has been passed on, so memory stays bounded however fast one side is.
void TSSHConnection::PumpLoop() {
  ssh_session s = Session_->S;
  // Non-blocking, so channel opens, reads and writes return at once instead of stalling every
  // other forward.
  ssh_set_blocking(s, 0);
  std::vector<std::unique_ptr<TForward>> forwards;
  std::vector<char> buf(ChunkSize);
  std::string where = HostPort(Host, Port);
  std::string target = HostPort(RemoteHost, RemotePort);

  while (!Stop_) {
    // Rebuilt each round. A forward asks for POLLIN only when its channel is open, its client has
    // not closed and nothing waits for the channel, and for POLLOUT only while channel data waits
    // for the socket.
    std::vector<pollfd> fds;
    fds.push_back({WakeFd_[0], POLLIN, 0});
    fds.push_back({ListenFd_, POLLIN, 0});
    fds.push_back({ssh_get_fd(s), POLLIN, 0});
    for (auto& f : forwards) {
      short ev = 0;
      if (!f->Opening && !f->SocketEof && f->ToChannel.empty()) ev |= POLLIN;
      if (!f->ToSocket.empty()) ev |= POLLOUT;
      fds.push_back({f->Fd, ev, 0});
    }
    ::poll(fds.data(), fds.size(), PollMilliseconds);
    if (Stop_) break;

    // A lost session ends the loop; the cleanup after it drops all forwards and the listener.
    if (!ssh_is_connected(s)) {
      TLog::Logger().Warn("SSH tunnel: the session to " + where + " was closed: " + ssh_get_error(s));
      break;
    }

    // Accepts until none is left. If no channel can be created, the new TForward is destroyed,
    // which closes the accepted socket.
    for (;;) {
      int c = ::accept4(ListenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (c < 0) break;
      auto f = std::make_unique<TForward>();
      f->Fd = c;
      f->Channel = ssh_channel_new(s);
      if (!f->Channel) {
        TLog::Logger().Warn("SSH tunnel: can not open a channel: " + std::string(ssh_get_error(s)));
        continue;
      }
      forwards.push_back(std::move(f));
    }

    for (auto& f : forwards) {
      if (f->Opening) {
        int rc = ssh_channel_open_forward(f->Channel, RemoteHost.c_str(), RemotePort, "127.0.0.1", LocalPortStart);
        if (rc == SSH_AGAIN) {
          if (std::chrono::steady_clock::now() - f->Started > std::chrono::seconds(TimeoutSeconds)) {
            TLog::Logger().Warn("SSH tunnel: " + where + " did not open a channel to " + target + " in time");
            f->Dead = true;
          }
          continue;
        }
        if (rc != SSH_OK) {
          TLog::Logger().Warn("SSH tunnel: " + where + " can not reach " + target + ": " + ssh_get_error(s));
          f->Dead = true;
          continue;
        }
        f->Opening = false;
      }
      // Channel -> socket.
      if (f->ToSocket.empty()) {
        // Read only when the previous chunk has fully reached the socket; 0 means nothing is
        // available now.
        int n = ssh_channel_read_nonblocking(f->Channel, buf.data(), static_cast<uint32_t>(buf.size()), 0);
        if (n > 0)
          f->ToSocket.assign(buf.data(), static_cast<std::size_t>(n));
        else if (n == SSH_ERROR)
          f->Dead = true;
      }
      if (!f->ToSocket.empty()) {
        // MSG_NOSIGNAL makes a vanished client an error instead of SIGPIPE; what a partial send
        // leaves waits for the next round.
        ssize_t w = ::send(f->Fd, f->ToSocket.data(), f->ToSocket.size(), MSG_NOSIGNAL);
        if (w > 0)
          f->ToSocket.erase(0, static_cast<std::size_t>(w));
        else if (w < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
          f->Dead = true;
      }
      // The forward ends once the server side has sent EOF or closed and all its data has reached
      // the client.
      if (f->ToSocket.empty() && (ssh_channel_is_eof(f->Channel) || ssh_channel_is_closed(f->Channel))) f->Dead = true;
      if (f->Dead) continue;
      // Socket -> channel.
      if (!f->SocketEof && f->ToChannel.empty()) {
        // recv returning 0 means the client has closed its sending side; what is buffered is still
        // written, then EOF goes to the channel once.
        ssize_t r = ::recv(f->Fd, buf.data(), buf.size(), 0);
        if (r > 0)
          f->ToChannel.assign(buf.data(), static_cast<std::size_t>(r));
        else if (r == 0)
          f->SocketEof = true;
        else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
          f->Dead = true;
      }
      if (!f->ToChannel.empty()) {
        int w = ssh_channel_write(f->Channel, f->ToChannel.data(), static_cast<uint32_t>(f->ToChannel.size()));
        if (w > 0)
          f->ToChannel.erase(0, static_cast<std::size_t>(w));
        else if (w == SSH_ERROR)
          f->Dead = true;
      }
      if (f->SocketEof && f->ToChannel.empty() && !f->EofSent) {
        ssh_channel_send_eof(f->Channel);
        f->EofSent = true;
      }
    }
    // Destroying the removed forwards closes their sockets and channels.
    std::erase_if(forwards, [](const std::unique_ptr<TForward>& f) { return f->Dead; });
    // Published for OpenForwards() on other threads.
    OpenForwards_ = static_cast<int>(forwards.size());
  }
  forwards.clear();
  OpenForwards_ = 0;
  // A dead session accepts nothing more: refuse new connections at once
  // instead of leaving them waiting in the listen queue.
  ::close(ListenFd_);
  ListenFd_ = -1;
  // Active() turns false here even before Disconnect runs.
  Running_ = false;
}

}  // namespace velmora

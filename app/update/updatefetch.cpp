/*
 * Fetches the update description and the files it names over HTTP, blocking the calling thread.
 * Request does the shared part: Send goes as far as the response header, and the caller then
 * chooses how to take the body. RequestLatestVersion reads it whole into a limited string for
 * parsing, while FetchFile streams it through CopyBody into a part file that gets its final name
 * only when complete. Failed requests are logged and returned as an empty answer or false, not
 * thrown.
 */
#include "app/update/updatefetch.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/filesystem.hpp>
#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>

#include "baselib/log.h"
#include "baselib/text.h"

namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace net = boost::asio;
namespace fs = boost::filesystem;
using tcp = net::ip::tcp;

namespace {

// No step of a request waits longer than this.
constexpr std::chrono::seconds kTimeout{30};
// The description is small; a longer body is a failed request.

enum class Sent { Ok, NoHost, Failed };

// One GET request on a connection of its own, closed when it goes.
class Request {
public:
    // Resolves the host, connects, sends the request and reads the response
    // header into the parser.
    template <class Parser>
    Sent Send(const std::string& host, unsigned short port, const std::string& path, Parser& parser) {
        beast::error_code ec;
        tcp::resolver resolver(context_);
        const auto endpoints = resolver.resolve(host, std::to_string(port), ec);
        // Only a failed name lookup counts as NoHost; a host that is found but refuses the
        // connection gives Failed.
        if (ec || endpoints.empty()) return Sent::NoHost;
        stream_.expires_after(kTimeout);
        stream_.connect(endpoints, ec);
        if (ec) return Sent::Failed;
        // The 11 stands for HTTP/1.1 in Beast.
        http::request<http::empty_body> request(http::verb::get, path, 11);
        // The port is named only when it is not the HTTP default: "host" for 80, "host:8080" for
        // 8080.
        request.set(http::field::host, port == 80 ? host : host + ":" + std::to_string(port));
        request.set(http::field::connection, "close");
        stream_.expires_after(kTimeout);
        http::write(stream_, request, ec);
        if (ec) return Sent::Failed;
        stream_.expires_after(kTimeout);
        // This read may already take the first bytes of the body into buffer_, so the body must be
        // read on through the same buffer or those bytes are lost.
        http::read_header(stream_, buffer_, parser, ec);
        if (ec || parser.get().result_int() >= 400) return Sent::Failed;
        return Sent::Ok;
    }
    // Reads the rest of the body into the parser.
    template <class Parser>
    bool ReadBody(Parser& parser) {
        beast::error_code ec;
        stream_.expires_after(kTimeout);
        http::read(stream_, buffer_, parser, ec);
        return !ec;
    }
    beast::tcp_stream& Stream() { return stream_; }
    beast::flat_buffer& Buffer() { return buffer_; }

    ~Request() {
        // The socket may never have been connected, as after NoHost; the error is dropped because
        // a destructor must not throw.
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
    }

private:
    // Declared before stream_, which is built on it and must be destroyed first.
    net::io_context context_;
    beast::tcp_stream stream_{context_};
    beast::flat_buffer buffer_;
};

// Copies the rest of the body into the open file in pieces; false when the
// body ends early or the file refuses a piece.
bool CopyBody(Request& request, http::response_parser<http::buffer_body>& parser, std::FILE* file) {
    char piece[64 * 1024];
    while (!parser.is_done()) {
        // The parser moves these two fields on as it fills the piece, so they are set anew in each
        // round.
        parser.get().body().data = piece;
        parser.get().body().size = sizeof piece;
        beast::error_code ec;
        request.Stream().expires_after(kTimeout);
        http::read(request.Stream(), request.Buffer(), parser, ec);
        // What came before an early end stays in the part file.
        const size_t got = sizeof piece - parser.get().body().size;
        if (got > 0 && std::fwrite(piece, 1, got, file) != got) return false;
        // need_buffer only says that the piece is full and more body follows, so the loop goes on
        // with an empty piece.
        if (ec == http::error::need_buffer) ec = {};
        if (ec) return false;
    }
    return true;
}

}  // namespace

VUpdateServer DefaultUpdateServer() { return VUpdateServer{"updates.quarvex.invalid", 80}; }

std::string UpdateDescriptionPath(const std::string& channel) {
    return "/software/quarvex/" + channel + "/x64-windows/latest.xml";
}

VUpdateInfo RequestLatestVersion(const VUpdateServer& server, const std::string& channel) {
    const std::string path = UpdateDescriptionPath(channel);
    Request request;
    http::response_parser<http::string_body> parser;
    // Set before the response is read; a body over the limit makes the reading fail, and the
    // answer is then empty.
    parser.body_limit(kDescriptionLimit);
    switch (request.Send(server.host, server.port, path, parser)) {
        case Sent::NoHost:
            LogDebug(L"Не удалось проверить обновления. Нет соединения с сервером. " + StringToWString(server.host));
            return {};
        case Sent::Failed:
            LogDebug(L"Не удалось проверить обновления. Не найден файл. " + StringToWString(path));
            return {};
        case Sent::Ok:
            break;
    }
    if (!request.ReadBody(parser)) {
        LogDebug(L"Не удалось проверить обновления. Не найден файл. " + StringToWString(path));
        return {};
    }
    return ParseUpdateDescription(parser.get().body());
}

bool FetchFile(const std::string& address, const std::wstring& target, unsigned short port) {
    std::string host, path;
    if (!SplitUrl(address, host, path)) {
        LogDebug(L"Некорректный url: " + StringToWString(address));
        return false;
    }
    Request request;
    http::response_parser<http::buffer_body> parser;
    // Beast's default limit for a response body is 8 MB, which an installer can exceed. The
    // brackets round max keep a macro of that name from expanding.
    parser.body_limit((std::numeric_limits<std::uint64_t>::max)());
    switch (request.Send(host, port, path, parser)) {
        case Sent::NoHost:
            LogDebug(L"Нет соединения с сервером: " + StringToWString(host));
            return false;
        case Sent::Failed:
            LogDebug(L"Не удалось загрузить файл: " + StringToWString(address));
            return false;
        case Sent::Ok:
            break;
    }
    const std::string narrowTarget = WStringToString(target);
    boost::system::error_code ec;
    // Comes after the request, so a target that is already there gives true only when the server
    // has answered well; the body is then left unread.
    if (fs::exists(fs::path(narrowTarget), ec)) {
        LogDebug(L"Файл уже загружен: " + target);
        return true;
    }
    LogDebug(L"Загружается файл: " + target);
    // An existing target counts as complete, so an unfinished body must never bear that name.
    // Opening with "wb" empties a part file left from before, and the fetch starts from the
    // beginning.
    const std::string part = narrowTarget + ".part";
    std::FILE* file = std::fopen(part.c_str(), "wb");
    if (!file) {
        LogDebug(L"Не удалось загрузить файл: " + StringToWString(address));
        return false;
    }
    const bool copied = CopyBody(request, parser, file);
    // Closed whether or not the copy went well. The last buffered bytes are written here, so a
    // full disk may show only in this result.
    const bool closed = std::fclose(file) == 0;
    if (!copied || !closed) {
        LogDebug(L"Не удалось загрузить файл: " + StringToWString(address));
        return false;
    }
    // This form of rename throws on failure instead of returning false; UpdateFetchThread catches
    // and logs it.
    fs::rename(fs::path(part), fs::path(narrowTarget));
    LogDebug(L"Файл успешно загружен: " + target);
    return true;
}

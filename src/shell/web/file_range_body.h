// A response body that sends part of an open file in small pieces: a piece is read only when
// the one before it has been written, so a reader that stops reading holds one piece and no more.
#pragma once

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/optional.hpp>
#include <boost/system/error_code.hpp>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/os/file_io.h"

namespace shell::web {

inline constexpr std::size_t kFilePiece = 64u << 10;

struct FileRangeBody {
  struct value_type {
    base::os::File file;
    std::uint64_t first = 0;
    std::uint64_t length = 0;
    // Held while the body lives, released when the response is written or dropped.
    std::shared_ptr<void> hold;
  };

  static std::uint64_t size(const value_type& body) { return body.length; }

  class writer {
   public:
    using const_buffers_type = boost::asio::const_buffer;

    template <bool isRequest, class Fields>
    writer(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(boost::beast::error_code& ec) {
      ec = {};
      at_ = body_.first;
      left_ = body_.length;
      piece_.reset(new char[static_cast<std::size_t>(std::min<std::uint64_t>(left_, kFilePiece)) + 1]);
    }

    boost::optional<std::pair<const_buffers_type, bool>> get(boost::beast::error_code& ec) {
      ec = {};
      if (left_ == 0) return boost::none;
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left_, kFilePiece));
      auto n = body_.file.read_at(piece_.get(), want, at_);
      if (!n || *n == 0) {  // a read error, or the file was cut short while it was sent
        ec = boost::system::errc::make_error_code(boost::system::errc::io_error);
        return boost::none;
      }
      at_ += *n;
      left_ -= *n;
      return std::make_pair(const_buffers_type(piece_.get(), *n), left_ > 0);
    }

   private:
    value_type& body_;
    std::unique_ptr<char[]> piece_;
    std::uint64_t at_ = 0;
    std::uint64_t left_ = 0;
  };
};

}  // namespace shell::web

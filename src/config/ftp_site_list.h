// The FTP page's small site list. The configuration section holds one FTP
// site, so the list holds at most one entry: the server the page applies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace travik::config {

class FtpSiteList {
  public:
    explicit FtpSiteList(std::string server = "");

    // The listed server; empty when the list is empty.
    const std::string& server() const { return server_; }
    std::size_t size() const { return server_.empty() ? 0 : 1; }

    // ADD: 4003 when a site is listed already, or for an empty server or
    // one longer than 31 characters.
    std::uint32_t Add(const std::string& server);
    // EDIT: 4046 on an empty list, 4050 without a selection, 4023 for a server
    // ADD would refuse.
    std::uint32_t Edit(std::optional<std::size_t> selected, const std::string& server);
    // DELETE: 4045 on an empty list, 4050 without a selection.
    std::uint32_t Delete(std::optional<std::size_t> selected);

  private:
    bool Selected(std::optional<std::size_t> selected) const;

    std::string server_;
};

}  // namespace travik::config

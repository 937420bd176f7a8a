#pragma once
// Test builds only: a line-oriented JSON channel on an inherited descriptor
// (VELATRIX_TEST_DRIVER_FD) through which a test drives the web views and
// hears of the shell's events. The shipped build has none of it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace velatrix::shell::gtk {

class DriverHost {
 public:
  virtual ~DriverHost() = default;
  virtual WebKitWebView* view_of(const std::string& label) = 0;
  virtual GtkWindow* gtk_window_of(const std::string& label) = 0;
  virtual std::pair<int, int> min_size_of(const std::string& label) = 0;
  virtual std::vector<std::string> window_labels() const = 0;
};

class Driver {
 public:
  // Nothing in shipped builds, or when the variable is not set.
  static std::unique_ptr<Driver> from_environment(DriverHost& host);

  Driver(DriverHost& host, int fd) : host_(host), fd_(fd) {}
  void prepare(WebKitUserContentManager* ucm, const std::string& label);
  void watch(WebKitWebView* view, const std::string& label);
  void send_event(const nlohmann::json& event);

 private:
  void handle(const std::string& line);
  void send(const nlohmann::json& message);

  DriverHost& host_;
  int fd_;
  std::string pending_;
};

}  // namespace velatrix::shell::gtk

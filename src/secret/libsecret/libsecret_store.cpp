/*
 * Reads, writes and deletes credentials in the Secret Service through libsecret's blocking calls.
 * The store hands out entries that share one schema, and an entry searches the service afresh for
 * each operation, so nothing found earlier is reused. Every operation goes the same way: search by
 * service and user name, refuse if several items match, refuse if the item is locked, then act on
 * it. GLib errors are turned into StoreError on the way out, and small owning types release what
 * libsecret returned.
 */
#include "secret/libsecret/libsecret_store.h"

#include <libsecret/secret.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/gobject_ptr.h"

namespace velatrix::secret {

namespace {

// Every entry of the program has this schema, named after the program's
// identifier; "service" is the credential's service and "username" the
// entry's name. Not copyable: libsecret keeps the name's pointer.
struct Schema {
  explicit Schema(std::string schema_name) : name(std::move(schema_name)) {
    // Points into `name`, whose characters may sit inside this object when the string is short, so
    // copying or moving a Schema would leave the pointer dangling.
    value.name = name.c_str();
    // With this flag a search also matches the schema name, so items stored with the same two
    // attributes under another schema are not found.
    value.flags = SECRET_SCHEMA_NONE;
    value.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    value.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
    value.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
  }
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;

  std::string name;
  SecretSchema value{};
};

using platform::GObjectPtr;
using platform::GPtr;
using ServicePtr = GObjectPtr<SecretService>;
using CollectionPtr = GObjectPtr<SecretCollection>;
using ItemPtr = GObjectPtr<SecretItem>;
using ValuePtr = GPtr<SecretValue, secret_value_unref>;

// Owns the GError a call may set. GLib wants the slot null at each call, so one holder may serve
// several calls only while none has failed.
struct ErrorHolder {
  GError* e = nullptr;
  ~ErrorHolder() {
    if (e) g_error_free(e);
  }
  GError** out() { return &e; }
};

// Tells a service that cannot be reached or is locked from one that answered with a failure. Codes
// are numbered per domain, so the domain is compared first; an access-denied D-Bus error, for
// example, falls to the default and ends as a platform failure.
bool is_unreachable(const GError* e) {
  if (e->domain == G_IO_ERROR) return true;  // no bus address, no socket, closed connection
  if (e->domain == G_DBUS_ERROR) {
    switch (e->code) {
      case G_DBUS_ERROR_SERVICE_UNKNOWN:
      case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
      case G_DBUS_ERROR_NO_SERVER:
      case G_DBUS_ERROR_NO_REPLY:
      case G_DBUS_ERROR_TIMEOUT:
      case G_DBUS_ERROR_TIMED_OUT:
      case G_DBUS_ERROR_DISCONNECTED:
      case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
      case G_DBUS_ERROR_SPAWN_FORK_FAILED:
      case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
      case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
      case G_DBUS_ERROR_SPAWN_FAILED:
      case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
      case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
      case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
      case G_DBUS_ERROR_SPAWN_FILE_INVALID:
      case G_DBUS_ERROR_SPAWN_NO_MEMORY: return true;
      default: return false;
    }
  }
  return e->domain == SECRET_ERROR && e->code == SECRET_ERROR_IS_LOCKED;
}

// Copies the message into the result, so the GError may be freed afterwards. A missing object,
// such as an item deleted since the search, counts as no entry.
StoreError from_gerror(const GError* e) {
  const char* message = e->message ? e->message : "unknown error";
  if (e->domain == SECRET_ERROR && e->code == SECRET_ERROR_NO_SUCH_OBJECT) return StoreError::no_entry();
  if (is_unreachable(e)) return StoreError::no_storage_access(message);
  return StoreError::platform_failure(message);
}

StoreError locked() { return StoreError::no_storage_access("the keyring collection is locked"); }

class LibsecretEntry final : public CredentialEntry {
 public:
  LibsecretEntry(std::shared_ptr<const Schema> schema, std::string service, std::string user)
      : schema_(std::move(schema)), service_(std::move(service)), user_(std::move(user)) {}

 protected:
  Expected<SecretText> get_password_impl() override {
    ServicePtr service;
    auto item = find_one(service);
    if (!item.ok()) return item.error();
    SecretItem* it = item.value();
    // find_one passed on a reference; owning it here releases it on all the returns below.
    ItemPtr owned(it);
    if (secret_item_get_locked(it)) return locked();
    ErrorHolder err;
    if (!secret_item_load_secret_sync(it, nullptr, err.out())) return from_gerror(err.e);
    ValuePtr value(secret_item_get_secret(it));
    if (!value) return StoreError::platform_failure("the keyring returned no secret");
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // Also fails on a NUL byte inside the length, so such a secret is reported as badly encoded.
    if (!g_utf8_validate_len(bytes, length, nullptr)) return StoreError::bad_encoding();
    return SecretText(std::string_view(bytes, length));
  }

  Status set_password_impl(std::string_view secret) override {
    ServicePtr service;
    auto found = find_all(service);
    if (!found.ok()) return found.error();
    Items& items = found.value();
    if (items.size() > 1) return ambiguous(items);
    // The length is passed because a string_view need not end in NUL.
    ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    ErrorHolder err;
    if (items.size() == 1) {
      SecretItem* it = items.front();
      if (secret_item_get_locked(it)) return locked();
      if (!secret_item_set_secret_sync(it, value.get(), nullptr, err.out())) return from_gerror(err.e);
      return std::nullopt;
    }
    // Creating in a locked or missing collection would make the service ask
    // for a password; refuse instead.
    CollectionPtr collection(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                              SECRET_COLLECTION_NONE, nullptr, err.out()));
    // Checked before the null test: null without an error means that no default collection is set.
    if (err.e) return from_gerror(err.e);
    if (!collection) return StoreError::no_storage_access("the keyring has no default collection");
    if (secret_collection_get_locked(collection.get())) return locked();
    // User `key` of service `app` gives `key.app`; searches go by the attributes, not this label.
    const std::string label = user_ + "." + service_;
    // REPLACE makes an item with the same attributes, created since the search, be overwritten
    // instead of doubled.
    ItemPtr created(secret_item_create_sync(collection.get(), schema(), attributes().get(), label.c_str(), value.get(),
                                            SECRET_ITEM_CREATE_REPLACE, nullptr, err.out()));
    if (!created) return from_gerror(err.e);
    return std::nullopt;
  }

  Status delete_credential_impl() override {
    ServicePtr service;
    auto found = find_all(service);
    if (!found.ok()) return found.error();
    Items& items = found.value();
    if (items.empty()) return StoreError::no_entry();
    if (items.size() > 1) return ambiguous(items);
    SecretItem* it = items.front();
    if (secret_item_get_locked(it)) return locked();
    ErrorHolder err;
    if (!secret_item_delete_sync(it, nullptr, err.out())) return from_gerror(err.e);
    return std::nullopt;
  }

 private:
  // The items found by one search; they hold their references until the end.
  struct Items {
    GList* list = nullptr;
    Items() = default;
    // Empties the source, so the list is freed once when find_all's result moves into Expected.
    Items(Items&& o) noexcept : list(std::exchange(o.list, nullptr)) {}
    Items& operator=(Items&&) = delete;
    ~Items() { g_list_free_full(list, g_object_unref); }
    std::size_t size() const { return g_list_length(list); }
    bool empty() const { return list == nullptr; }
    SecretItem* front() const { return SECRET_ITEM(list->data); }
  };

  using AttributesPtr = GPtr<GHashTable, g_hash_table_unref>;

  // The table borrows the characters of service_ and user_ and frees nothing, so it must not
  // outlive this entry.
  AttributesPtr attributes() const {
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>(service_.c_str()));
    g_hash_table_insert(table, const_cast<char*>("username"), const_cast<char*>(user_.c_str()));
    return AttributesPtr(table);
  }

  // Fills the caller's `service`, which set_password_impl needs again for the default collection.
  Expected<Items> find_all(ServicePtr& service) const {
    ErrorHolder err;
    service.reset(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, err.out()));
    if (!service) return from_gerror(err.e);
    // SECRET_SEARCH_ALL without SECRET_SEARCH_UNLOCK: locked items are found
    // but never unlocked.
    Items items;
    items.list =
        secret_service_search_sync(service.get(), schema(), attributes().get(), SECRET_SEARCH_ALL, nullptr, err.out());
    if (err.e) return from_gerror(err.e);
    return items;
  }

  // The single matching item, with a reference the caller takes over.
  Expected<SecretItem*> find_one(ServicePtr& service) const {
    auto found = find_all(service);
    if (!found.ok()) return found.error();
    Items& items = found.value();
    if (items.empty()) return StoreError::no_entry();
    if (items.size() > 1) return ambiguous(items);
    // The extra reference keeps the item alive when `items` drops its own at return.
    return SECRET_ITEM(g_object_ref(items.front()));
  }

  static StoreError ambiguous(const Items& items) {
    std::string paths;
    for (GList* l = items.list; l; l = l->next) {
      if (!paths.empty()) paths += ", ";
      paths += g_dbus_proxy_get_object_path(G_DBUS_PROXY(l->data));
    }
    return StoreError::ambiguous(items.size(), paths);
  }

  const SecretSchema* schema() const { return &schema_->value; }

  // Shared with the store, so the schema outlives it if the entry does.
  std::shared_ptr<const Schema> schema_;
  std::string service_;
  std::string user_;
};

class LibsecretStore final : public CredentialStore {
 public:
  explicit LibsecretStore(std::string schema_name) : schema_(std::make_shared<const Schema>(std::move(schema_name))) {}

 protected:
  Expected<std::unique_ptr<CredentialEntry>> open_impl(std::string_view service, std::string_view user) override {
    // No contact with the service yet: an unreachable keyring shows at the entry's first
    // operation.
    return std::unique_ptr<CredentialEntry>(
        std::make_unique<LibsecretEntry>(schema_, std::string(service), std::string(user)));
  }

 private:
  std::shared_ptr<const Schema> schema_;
};

}  // namespace

std::unique_ptr<CredentialStore> make_libsecret_store(std::string schema_name) {
  return std::make_unique<LibsecretStore>(std::move(schema_name));
}

}  // namespace velatrix::secret

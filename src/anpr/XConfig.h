#pragma once

#include "anpr/XValue.h"

#include <istream>
#include <map>
#include <ostream>
#include <string>

// Shared body of a configuration store: the values by key (case-sensitive), the reference count and
// the registered types by type word.
class XConfigImpl
{
public:
    // A value read under a type word that was not registered at the time; converted by map_type.
    struct UnknownTypedValue {
        std::string value;
        std::string type_name;
    };

    XConfigImpl();

    std::map<std::string, XValue> values;
    int refcount = 1;
    std::map<std::string, const TypeDescriptor *> types;

    // Lowers the reference count and frees the body at zero.
    void unref();
};

// Stream operators of UnknownTypedValue do nothing (its text is only converted by map_type).
std::ostream &operator<<(std::ostream &out, const XConfigImpl::UnknownTypedValue &value);
std::istream &operator>>(std::istream &in, XConfigImpl::UnknownTypedValue &value);

// Handle on a store of named typed values ("data.cnf"). Copies share the body; each handle carries
// its own square-plate flag.
class XConfig
{
public:
    XConfig();
    XConfig(const XConfig &other);
    XConfig &operator=(const XConfig &other);
    ~XConfig();

    // The value of `key`; an empty value is inserted when the key is absent.
    XValue &operator[](const std::string &key);
    // Looks a key up without inserting (nullptr when absent).
    const XValue *find(const std::string &key) const;

    // Registers `T` under `type_word` and converts every stored UnknownTypedValue of that word.
    template <typename T>
    void map_type(const std::string &type_word)
    {
        register_type(type_word, TypeDescriptorFactory<T>::get());
    }
    const TypeDescriptor *type_for(const std::string &type_word) const;

    // Reads a model file. A file that cannot be opened leaves the store untouched and returns false
    // with "Error, file not found: <path>\n" in `error` (also sent to the diagnostics sink).
    bool load_from_file(const std::string &path, std::string *error = nullptr);
    // Reads entries from a stream until the first malformed one.
    void load_from_stream(std::istream &in);

    // Writes every non-empty value as `type key = "value";`, one per line, in key order.
    void save_to_stream(std::ostream &out) const;
    bool save_to_file(const std::string &path) const;
    // The type word under which `value` would be written (empty when its type is not registered).
    std::string type_word_of(const XValue &value) const;

    bool is_square() const { return square_; }
    void set_square(bool square) { square_ = square; }

    const std::map<std::string, XValue> &values() const { return impl_->values; }
    // True when both handles share one body.
    bool shares_body_with(const XConfig &other) const { return impl_ == other.impl_; }
    int use_count() const { return impl_->refcount; }

private:
    void register_type(const std::string &type_word, const TypeDescriptor *descriptor);

    XConfigImpl *impl_;
    bool square_ = false;
};

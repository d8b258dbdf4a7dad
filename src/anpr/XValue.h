#pragma once

#include "anpr/TypeDescriptor.h"

#include <istream>
#include <ostream>
#include <string>
#include <typeinfo>

// A typed value, or nothing. Small types live in the value's own storage word, larger ones on the
// heap; the value owns its object.
class XValue
{
public:
    XValue() = default;
    // Reads the object from `text` with the descriptor's text form.
    XValue(const std::string &text, const TypeDescriptor *descriptor);
    XValue(const XValue &other);
    XValue &operator=(const XValue &other);
    ~XValue();

    // Sets the type, creates a default object and reads it from the stream. A text that does not
    // parse leaves the default (or a partly read) object.
    void unserialize_from_stream(std::istream &in, const TypeDescriptor *descriptor);
    // Writes the held object with its text form (nothing for an empty value).
    void serialize_to_stream(std::ostream &out) const;

    bool empty() const { return descriptor_ == nullptr; }
    const TypeDescriptor *descriptor() const { return descriptor_; }
    bool is_arithmetic() const { return descriptor_ && descriptor_->arithmetic; }
    template <typename T>
    bool holds() const
    {
        return descriptor_ && *descriptor_->type == typeid(T);
    }

    // The held object; std::bad_cast when the value is empty or holds another type.
    template <typename T>
    T &ref()
    {
        if (!holds<T>())
            throw std::bad_cast();
        return *static_cast<T *>(object());
    }
    template <typename T>
    const T &ref() const
    {
        if (!holds<T>())
            throw std::bad_cast();
        return *static_cast<const T *>(object());
    }

    // Replaces the content by a copy of `object`.
    template <typename T>
    void assign(const T &object)
    {
        assign_raw(TypeDescriptorFactory<T>::get(), &object);
    }
    // Replaces the content by a copy of another value's content (empties it for an empty value).
    void assign(const XValue &other);

    // Releases the object; the value becomes empty.
    void clean();

    // True when the value holds a string equal to `text`; for an empty value or any other type,
    // true exactly when `text` is empty.
    bool equals(const std::string &text) const;
    bool equals(const char *text) const;

    // 0 / false for empty and non-arithmetic values; the ordinary numeric conversion otherwise.
    int to_int() const;
    bool to_bool() const;
    explicit operator int() const { return to_int(); }
    explicit operator bool() const { return to_bool(); }

private:
    void *object();
    const void *object() const;
    void assign_raw(const TypeDescriptor *descriptor, const void *source);

    const TypeDescriptor *descriptor_ = nullptr;
    alignas(void *) unsigned char storage_[sizeof(void *)] = {};
};

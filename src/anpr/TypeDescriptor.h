#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <istream>
#include <new>
#include <ostream>
#include <string>
#include <type_traits>
#include <typeinfo>

// Text form of one type: stream operators for most types, a dedicated form for "bool" and "PCA".
template <typename T>
struct Serializer {
    static void serialize(const T &object, std::ostream &out) { out << object; }
    static void unserialize(std::istream &in, T &object) { in >> object; }
};

// "bool": one blank-delimited word, true for "true" or "1"; written as "true" / "false".
template <>
struct Serializer<bool> {
    static void serialize(const bool &object, std::ostream &out) { out << (object ? "true" : "false"); }
    static void unserialize(std::istream &in, bool &object)
    {
        std::string word;
        in >> word;
        object = (word == "true" || word == "1");
    }
};

// "PCA": eigenvector columns, rows, mean columns, rows, then both matrices row by row.
template <>
struct Serializer<cv::PCA> {
    static void serialize(const cv::PCA &object, std::ostream &out);
    static void unserialize(std::istream &in, cv::PCA &object);
};

// Operation table of one type, made once per type by TypeDescriptorFactory and never freed.
struct TypeDescriptor {
    void *(*type_descriptor_new)();
    void (*type_descriptor_new_placement)(void *storage);
    void *(*type_descriptor_clone)(const void *object);
    void (*type_descriptor_clone_placement)(void *storage, const void *object);
    void (*type_descriptor_serialize)(const void *object, std::ostream &out);
    void (*type_descriptor_unserialize)(std::istream &in, void *object);
    void (*type_descriptor_destructor)(void *object);
    void (*type_descriptor_delete)(void *object);
    const std::type_info *type;
    bool inline_storage; // the object lives in the value's own pointer-wide storage word
    std::size_t size;
    bool arithmetic; // numbers and flags: convertible to int and bool
};

template <typename T>
class TypeDescriptorFactory
{
public:
    static constexpr bool fits_inline = sizeof(T) <= sizeof(void *) && alignof(T) <= alignof(void *);

    // Thread-safe: a function-local constant, initialised on first use.
    static const TypeDescriptor *get()
    {
        static const TypeDescriptor descriptor = {
            []() -> void * { return new T(); },
            [](void *storage) { new (storage) T(); },
            [](const void *object) -> void * { return new T(*static_cast<const T *>(object)); },
            [](void *storage, const void *object) { new (storage) T(*static_cast<const T *>(object)); },
            [](const void *object, std::ostream &out) { Serializer<T>::serialize(*static_cast<const T *>(object), out); },
            [](std::istream &in, void *object) { Serializer<T>::unserialize(in, *static_cast<T *>(object)); },
            [](void *object) { static_cast<T *>(object)->~T(); },
            [](void *object) { delete static_cast<T *>(object); },
            &typeid(T),
            fits_inline,
            sizeof(T),
            std::is_arithmetic_v<T>,
        };
        return &descriptor;
    }
};

// Numeric conversion of a type-erased arithmetic object; std::bad_cast for any other type.
template <typename To>
struct NativeCaster {
    static To cast(const void *object, const std::type_info &type);
};

// libcurl is loaded when it is first used, not at every start of the program: only sending mail and
// reading the server-discovery mailbox need it, and linking it brings some twenty libraries (TLS,
// Kerberos, LDAP, SSH and more) to load and relocate before the login form can show. The functions
// below stand for libcurl's own (the callers include <curl/curl.h> as usual) and pass each call on.
// Without the library every call fails the way libcurl fails: no handle, or CURLE_FAILED_INIT.

#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>

#include <cstdarg>

namespace {

struct CurlLibrary
{
    CURLcode (*global_init)(long) = nullptr;
    CURL *(*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL *, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL *) = nullptr;
    void (*easy_cleanup)(CURL *) = nullptr;
    const char *(*easy_strerror)(CURLcode) = nullptr;
    curl_slist *(*slist_append)(curl_slist *, const char *) = nullptr;
    void (*slist_free_all)(curl_slist *) = nullptr;
};

template <class F>
bool resolve(void *library, const char *name, F &function)
{
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

const CurlLibrary &curl_library()
{
    static const CurlLibrary loaded = [] {
        CurlLibrary c;
        void *library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return c;
        const bool complete = resolve(library, "curl_global_init", c.global_init)
                              && resolve(library, "curl_easy_init", c.easy_init)
                              && resolve(library, "curl_easy_setopt", c.easy_setopt)
                              && resolve(library, "curl_easy_perform", c.easy_perform)
                              && resolve(library, "curl_easy_cleanup", c.easy_cleanup)
                              && resolve(library, "curl_easy_strerror", c.easy_strerror)
                              && resolve(library, "curl_slist_append", c.slist_append)
                              && resolve(library, "curl_slist_free_all", c.slist_free_all);
        return complete ? c : CurlLibrary{};
    }();
    return loaded;
}

} // namespace

CURLcode curl_global_init(long flags)
{
    const auto f = curl_library().global_init;
    return f ? f(flags) : CURLE_FAILED_INIT;
}

CURL *curl_easy_init()
{
    const auto f = curl_library().easy_init;
    return f ? f() : nullptr;
}

// The option's number tells the type of its one argument, as libcurl itself reads it.
CURLcode curl_easy_setopt(CURL *handle, CURLoption option, ...)
{
    const auto f = curl_library().easy_setopt;
    if (!f)
        return CURLE_FAILED_INIT;
    va_list args;
    va_start(args, option);
    CURLcode rc;
    if (option < CURLOPTTYPE_OBJECTPOINT)
        rc = f(handle, option, va_arg(args, long));
    else if (option < CURLOPTTYPE_FUNCTIONPOINT)
        rc = f(handle, option, va_arg(args, void *));
    else if (option < CURLOPTTYPE_OFF_T)
        rc = f(handle, option, va_arg(args, void (*)()));
    else if (option < CURLOPTTYPE_BLOB)
        rc = f(handle, option, va_arg(args, curl_off_t));
    else
        rc = f(handle, option, va_arg(args, void *));
    va_end(args);
    return rc;
}

CURLcode curl_easy_perform(CURL *handle)
{
    const auto f = curl_library().easy_perform;
    return f ? f(handle) : CURLE_FAILED_INIT;
}

void curl_easy_cleanup(CURL *handle)
{
    if (const auto f = curl_library().easy_cleanup)
        f(handle);
}

const char *curl_easy_strerror(CURLcode code)
{
    const auto f = curl_library().easy_strerror;
    return f ? f(code) : "libcurl is not installed";
}

curl_slist *curl_slist_append(curl_slist *list, const char *text)
{
    const auto f = curl_library().slist_append;
    return f ? f(list, text) : nullptr;
}

void curl_slist_free_all(curl_slist *list)
{
    if (const auto f = curl_library().slist_free_all)
        f(list);
}

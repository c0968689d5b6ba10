// The sanitizer runtime's defaults for every program of the sanitizer build, so that a run by hand needs no
// options of its own. intercept_tls_get_addr=0: up to GCC 13 the runtime can take a dynamic TLS block whose
// address ends in 0x010 for a glibc 2.19 header and make LeakSanitizer scan a bogus range at exit ("Tracer
// caught signal 11").
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

// The page's words, from the message catalogue the module carries (the
// page's own texts and the lint's, po/ja.po's part that the page shows), in
// the language the page chose: the lint's findings speak it too.
#include <emscripten/emscripten.h>

#include "po/messages.h"
#include "web/glue/cab_host.h"

extern "C" {

// 0 English, 1 Japanese, 2 the pseudo-translation (messages::Language).
EMSCRIPTEN_KEEPALIVE void cab_use_language(int language) {
    messages::useLanguage(language == 1   ? messages::Language::japanese
                          : language == 2 ? messages::Language::pseudo
                                          : messages::Language::english);
}

// `text` in the language in use, with its context when one is given; the
// text itself where the catalogue has none.
EMSCRIPTEN_KEEPALIVE const char* cab_tr(const char* context, const char* text) {
    return cab::handOut(*context == '\0' ? messages::tr(text) : messages::trc(context, text));
}

}  // extern "C"

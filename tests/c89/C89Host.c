/* A host written in C89: it includes the C interface's header alone, asks the loaded library
 * for its interface version, builds a stock key and a pool manager in its own storage, reads a
 * missing value and a text through them, and gives every text back. Exit status 0 when the
 * library answers as the header says; each failure is printed. */
#include <stdio.h>
#include <string.h>

#include "ziDadazAru2C.h"

static int failures = 0;

static void Check(int holds, const char* what) {
    if (!holds) {
        printf("c89 host: %s\n", what);
        ++failures;
    }
}

static int ZeroFilled(const ZiText* text) {
    const unsigned char* bytes = (const unsigned char*)text;
    size_t i;
    for (i = 0; i < sizeof *text; ++i)
        if (bytes[i] != 0)
            return 0;
    return 1;
}

static void Texts(void) {
    static const char longText[] = "a text longer than the room inside a ZiText";
    ZiText text;
    memset(&text, 0, sizeof text);
    ZiText_Free(&text);
    Check(ZeroFilled(&text), "ZiText_Free of the empty text leaves it empty");
    Check(ZiText_Set(&text, longText, sizeof longText - 1) == ZI_OK, "ZiText_Set of a long text");
    Check(text.length == sizeof longText - 1 && text.heap != NULL &&
              strcmp(ZI_TEXT_DATA(&text), longText) == 0,
          "a long text is in a block");
    Check(ZiText_Set(&text, "short", 5) == ZI_OK && text.heap == NULL &&
              strcmp(ZI_TEXT_DATA(&text), "short") == 0,
          "a short text is inline");
    ZiText_Free(&text);
    Check(ZeroFilled(&text), "ZiText_Free leaves the empty text");
}

static void Objects(void) {
    ZiStockKeyStorage keyStorage;
    ZiPoolStorage poolStorage;
    ZiStockKey* key = NULL;
    ZiPool* pool = NULL;
    ZiStockKey* found = NULL;
    ZiText text;
    int value = 0;

    Check(ZiStockKey_Construct(&keyStorage, &key) == ZI_OK && (void*)key == (void*)&keyStorage,
          "a stock key is built in the host's storage");
    Check(ZiStockKey_GetField(key, 1, &value) == ZI_OK && value == (-2147483647 - 1),
          "an unbound stock key gives the missing value");
    memset(&text, 0, sizeof text);
    Check(ZiStockKey_GetAttrFieldString(key, 1, 0, -1, &text) == ZI_OK &&
              strcmp(ZI_TEXT_DATA(&text), "UnDefine") == 0,
          "an unbound stock key's identifier is UnDefine");
    ZiText_Free(&text);
    ZiStockKey_Destruct(key);

    Check(ZiPool_Construct(&poolStorage, 8, &pool) == ZI_OK && (void*)pool == (void*)&poolStorage,
          "a pool manager is built in the host's storage");
    Check(ZiPool_GetMaxUnusedPoolSize(pool, &value) == ZI_OK && value == 8,
          "the pool manager keeps its maximum");
    Check(ZiPool_AddPoolStockKey(pool, "2330", 4, 0, 0, &value) == ZI_OK && value == 0,
          "without a service nothing is added");
    Check(ZiPool_GetPoolStockKey(pool, "2330", 4, &found) == ZI_OK && found == NULL,
          "nothing is registered");
    ZiPool_Destruct(pool);
}

int main(void) {
    Check(ZiC_InterfaceVersion() == ZIDADAZARU2_C_INTERFACE_VERSION,
          "the library's interface version is the header's");
    Texts();
    Objects();
    return failures == 0 ? 0 : 1;
}

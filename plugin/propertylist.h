/* The plug-in property list: how a host learns, without loading the library,
 * that it is a filter, its menu name and category, the name of its entry point
 * and the image modes it works in.
 *
 * It lies byte for byte in the ELF section kPropertyListSection of the
 * library file. All integers little-endian.
 *
 *   uint16 resource version (1)
 *   uint32 list version (0)
 *   uint32 property count
 *   properties, each:
 *     4 bytes vendor, 4 bytes key: four-character codes stored byte-reversed,
 *            i.e. as the little-endian 32-bit value of the code, so "8BIM"
 *            is stored as the bytes 'M','I','B','8'
 *     uint32 property id (0)
 *     uint32 data length: the bytes of the data proper, without the padding
 *     data, followed by zero bytes up to the next multiple of 4
 *
 * Keys and their data:
 *   kind  a four-character code, stored byte-reversed like vendor and key
 *         ("8BFM", a filter, is the bytes 'M','F','B','8')
 *   name  length byte + characters (menu name)
 *   catg  length byte + characters (menu category)
 *   vers  uint32 version
 *   wx86  entry point name, zero-terminated
 *   mode  uint32 image modes (bit 4: RGB)
 *   enbl  enable expression, zero-terminated
 *   fici  FilterCaseInfo records, 4 bytes each
 */
#ifndef VELMORA_PROPERTYLIST_H
#define VELMORA_PROPERTYLIST_H

#include <stdint.h>

#define kPropertyListSection ".pipl"

/* The little-endian value of a four-character code written in reading order. */
#define VE_FOURCC(a, b, c, d) \
    ((uint32_t)(uint8_t)(a) << 24 | (uint32_t)(uint8_t)(b) << 16 | (uint32_t)(uint8_t)(c) << 8 | (uint32_t)(uint8_t)(d))

enum {
    kPropertyListResourceVersion = 1,
    kPropertyListVersion = 0,
    kPropertyModeRgb = 0x00000010
};

#define kPropertyVendor VE_FOURCC('8', 'B', 'I', 'M')
#define kPropertyKind VE_FOURCC('k', 'i', 'n', 'd')
#define kPropertyName VE_FOURCC('n', 'a', 'm', 'e')
#define kPropertyCategory VE_FOURCC('c', 'a', 't', 'g')
#define kPropertyVersion VE_FOURCC('v', 'e', 'r', 's')
#define kPropertyEntryX86 VE_FOURCC('w', 'x', '8', '6')
#define kPropertyMode VE_FOURCC('m', 'o', 'd', 'e')
#define kPropertyEnable VE_FOURCC('e', 'n', 'b', 'l')
#define kPropertyFilterCases VE_FOURCC('f', 'i', 'c', 'i')
#define kPropertyKindFilter VE_FOURCC('8', 'B', 'F', 'M')

/* One record of the fici property: how the filter treats each of the seven
   filter cases. */
typedef struct FilterCaseInfo {
    int8_t inputHandling;
    int8_t outputHandling;
    uint8_t flags1;
    uint8_t flags2;
} FilterCaseInfo;

#define kFilterCaseCount 7

#endif /* VELMORA_PROPERTYLIST_H */

// The registry functions the settings are written against, kept with their Windows arguments
// and codes, over a per-user store of text files (one per root key, under StoreFolder()).
// Names and texts are UTF-8; key and value names compare without regard to case.
#pragma once

#include <cstdint>

namespace qm::reg {

using HKEY = uint32_t;
using REGSAM = uint32_t;
using LSTATUS = int32_t;

inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;

inline constexpr LSTATUS ERROR_SUCCESS = 0;
inline constexpr LSTATUS ERROR_FILE_NOT_FOUND = 2;
inline constexpr LSTATUS ERROR_ACCESS_DENIED = 5;
inline constexpr LSTATUS ERROR_INVALID_HANDLE = 6;
inline constexpr LSTATUS ERROR_WRITE_FAULT = 29;
inline constexpr LSTATUS ERROR_LOCK_VIOLATION = 33;
inline constexpr LSTATUS ERROR_INVALID_PARAMETER = 87;
inline constexpr LSTATUS ERROR_MORE_DATA = 234;
inline constexpr LSTATUS ERROR_KEY_DELETED = 1018;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

inline constexpr uint32_t REG_NONE = 0;
inline constexpr uint32_t REG_SZ = 1;
inline constexpr uint32_t REG_OPTION_NON_VOLATILE = 0;
inline constexpr uint32_t REG_CREATED_NEW_KEY = 1;
inline constexpr uint32_t REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key below hKey; a null or empty sub-key opens hKey itself. A mask that
// asks to change the key gives ERROR_ACCESS_DENIED when the user may not change the store.
LSTATUS RegOpenKeyExA(HKEY hKey, const char* lpSubKey, uint32_t ulOptions, REGSAM samDesired,
                      HKEY* phkResult);
// Opens the key, creating it and every missing key above it.
LSTATUS RegCreateKeyExA(HKEY hKey, const char* lpSubKey, uint32_t Reserved, char* lpClass,
                        uint32_t dwOptions, REGSAM samDesired, const void* lpSecurityAttributes,
                        HKEY* phkResult, uint32_t* lpdwDisposition);
// A null or empty name is the key's default value. With a null buffer, reports the size; with
// a buffer too small, ERROR_MORE_DATA and the size needed.
LSTATUS RegQueryValueExA(HKEY hKey, const char* lpValueName, uint32_t* lpReserved, uint32_t* lpType,
                         uint8_t* lpData, uint32_t* lpcbData);
LSTATUS RegSetValueExA(HKEY hKey, const char* lpValueName, uint32_t Reserved, uint32_t dwType,
                       const uint8_t* lpData, uint32_t cbData);
LSTATUS RegDeleteValueA(HKEY hKey, const char* lpValueName);
// Deletes a key that has no keys below it (ERROR_ACCESS_DENIED otherwise).
LSTATUS RegDeleteKeyA(HKEY hKey, const char* lpSubKey);
LSTATUS RegCloseKey(HKEY hKey);

}  // namespace qm::reg

#pragma once

// The part of CFNetwork's proxy support that the macOS sources call; see ../README.md.

#include <CoreFoundation/CoreFoundation.h>

extern "C"
{
typedef void (*CFProxyAutoConfigurationResultCallback) (void* client, CFArrayRef proxyList, CFErrorRef error);

CFDictionaryRef CFNetworkCopySystemProxySettings (void);
CFArrayRef CFNetworkCopyProxiesForURL (CFURLRef url, CFDictionaryRef proxySettings);
CFRunLoopSourceRef CFNetworkExecuteProxyAutoConfigurationURL (CFURLRef proxyAutoConfigURL, CFURLRef targetURL,
                                                              CFProxyAutoConfigurationResultCallback cb,
                                                              CFStreamClientContext* clientContext);
CFRunLoopSourceRef CFNetworkExecuteProxyAutoConfigurationScript (CFStringRef proxyAutoConfigurationScript, CFURLRef targetURL,
                                                                 CFProxyAutoConfigurationResultCallback cb,
                                                                 CFStreamClientContext* clientContext);

extern const CFStringRef kCFProxyTypeKey;
extern const CFStringRef kCFProxyHostNameKey;
extern const CFStringRef kCFProxyPortNumberKey;
extern const CFStringRef kCFProxyAutoConfigurationURLKey;
extern const CFStringRef kCFProxyAutoConfigurationJavaScriptKey;
extern const CFStringRef kCFProxyTypeNone;
extern const CFStringRef kCFProxyTypeHTTP;
extern const CFStringRef kCFProxyTypeHTTPS;
extern const CFStringRef kCFProxyTypeSOCKS;
extern const CFStringRef kCFProxyTypeAutoConfigurationURL;
extern const CFStringRef kCFProxyTypeAutoConfigurationJavaScript;
extern const CFStringRef kCFNetworkProxiesExceptionsList;
extern const CFStringRef kCFNetworkProxiesExcludeSimpleHostnames;
}

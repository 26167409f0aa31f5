#include "KeepAwake.h"

#import <Foundation/Foundation.h>

// Compiled with ARC: the token is handed over to m_activity with a retain and taken back for
// endActivity:, as Apple's documentation asks (the token returned by beginActivityWithOptions:
// is passed to endActivity: when the work is done).
KeepAwake::KeepAwake()
{
    id<NSObject> activity = [[NSProcessInfo processInfo]
        beginActivityWithOptions:NSActivityUserInitiatedAllowingIdleSystemSleep
                          reason:@"Buchungen werden an Saldora übergeben"];
    m_activity = (__bridge_retained void*)activity;
}

KeepAwake::~KeepAwake()
{
    id<NSObject> activity = (__bridge_transfer id<NSObject>)m_activity;
    [[NSProcessInfo processInfo] endActivity:activity];
}

#pragma once
#include "app/AppDelegate.h"
#include "browser/BrowserWindowController.h"
#include "library/MetadataLoader.h"
#include <QTest>
#include <gtest/gtest.h>

// An application delegate of one test. Its browsers are closed, and the metadata work they
// started has finished, before the next test begins.
class DelegateFixture : public ::testing::Test {
protected:
    void TearDown() override {
        delegate.controllers.clear();
        QTest::qWait(10);
        MetadataLoader::shared().waitForIdle();
    }
    AppDelegate delegate;
};

#pragma once

// The base of the admin client's test classes: one stand-in per test process, started over TLS
// with its certificate trusted as a real server's would be, and reset before each test to the
// users of TestAdmin::addUsers and what seed() adds.

#include "AdminTestClient.h"
#include "MessageCapture.h"
#include "TestAdminService.h"
#include "TestHttpServer.h"

#include <QObject>
#include <QtTest>

#include <memory>

class AdminTestFixture : public QObject
{
    Q_OBJECT

protected:
    virtual void seed() { }
    // Trusts the stand-in's certificate again after a test stopped trusting it.
    void trustStandIn() { m_trust = std::make_unique<TestHttp::TrustedCertificates>(m_service.certificates()); }
    void distrustStandIn() { m_trust.reset(); }
    // Runs the call on a client of the stand-in, its messages swallowed; the requests it sent.
    QList<TestHttp::Request> sentBy(const TestAdmin::Call &call)
    {
        TestAdmin::StandInClient client(m_service.port());
        MessageCapture quiet;
        call(client);
        return m_service.server().requests();
    }

    TestAdminService m_service;

private slots:
    void initTestCase()
    {
        QVERIFY2(m_service.start(), qPrintable(m_service.server().errorString()));
        trustStandIn();
    }
    void init()
    {
        m_service.reset();
        TestAdmin::addUsers(m_service);
        seed();
    }

private:
    std::unique_ptr<TestHttp::TrustedCertificates> m_trust;
};

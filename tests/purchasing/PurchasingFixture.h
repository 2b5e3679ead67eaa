/*
 * Gives purchasing tests their starting data by inserting rows straight through m_db, so the setup
 * does not depend on the purchasing code being tested. The template takes the test base as a
 * parameter, and the two aliases at the end choose a plain googletest base or the scripted window
 * base. SetUp has to finish first, because the session is opened there and the helpers work on the
 * same m_db. lineList goes the other way and turns stored lines into short strings that a test can
 * compare.
 */
#pragma once

#include "support/WorkstationTest.h"

#include "db/Database.h"

#include <QVariantList>

// A workstation whose database is the session's AppDatabase, with helpers
// that make orders, requisitions and their lines by plain SQL.
template <class Base>
class PurchasingDb : public testsupport::Workstation<Base> {
protected:
    void SetUp() override
    {
        testsupport::Workstation<Base>::SetUp();
        // A fatal assertion only leaves the function it stands in, so without this check the
        // session would be opened on a half-built workstation.
        if (this->HasFatalFailure())
            return;
        this->openSession(QStringLiteral("tester"));
    }

    std::shared_ptr<db::Database> readDb() override { return this->m_db; }

    void addOrder(int orderNo, const QString& supplier = QString())
    {
        // An empty supplier is stored as Null, not as an empty string.
        this->m_db->Execute(QStringLiteral("INSERT INTO Orders (OrderNo, Supplier) VALUES (?, ?)"),
                            {orderNo, supplier.isEmpty() ? QVariant() : QVariant(supplier)});
    }
    void addRequisition(int requisitionNo)
    {
        this->m_db->Execute(QStringLiteral("INSERT INTO Requisitions (RequisitionNo) VALUES (?)"), {requisitionNo});
    }
    // (owner, itemNo, product, description, quantity, tax, price)
    void addLine(const QString& table, const QVariantList& values)
    {
        // A table name cannot be bound, so it goes into the text. There is no column list: values
        // needs exactly seven entries in the table's column order.
        this->m_db->Execute(QStringLiteral("INSERT INTO [%1] VALUES (?, ?, ?, ?, ?, ?, ?)").arg(table), values);
    }
    void addProduct(const QString& code, const QString& description, bool serialized, double price = 0,
                    double tax = 0, int warrantyDays = 0, const QString& type = QString(), const QString& model = QString())
    {
        // A true flag is written as -1, and an empty type or model as Null.
        this->m_db->Execute(QStringLiteral("INSERT INTO Products (ProductCode, ProductType, Description, Serialized, "
                                           "UnitPrice, SalesTax, WarrantyDays, ModelNo) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                            {code, type.isEmpty() ? QVariant() : QVariant(type), description, serialized ? -1 : 0, price,
                             tax, warrantyDays, model.isEmpty() ? QVariant() : QVariant(model)});
    }
    // "n:description" for each line of the owner in line order.
    QStringList lineList(const QString& table, const QString& key, int owner)
    {
        QStringList out;
        auto rs = this->m_db->OpenRecordset(
            QStringLiteral("SELECT ItemNo, Description FROM [%1] WHERE [%2] = ? ORDER BY ItemNo").arg(table, key),
            db::RecordsetType::Snapshot, {owner});
        // The end is tested before the first read, so an owner without lines gives an empty list.
        for (; !rs->AtEOF(); rs->MoveNext())
            out << rs->Text(0) + QLatin1Char(':') + rs->Text(1);
        return out;
    }
};

using PurchasingDbTest = PurchasingDb<::testing::Test>;
using PurchasingWindowTest = PurchasingDb<ui::testing::ScriptedTest>;

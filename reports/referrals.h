#pragma once
// Medical referrals: for a period, the orders each doctor's prescriptions brought, per
// representative (INDICACOES, one row per doctor) with each representative's totals
// (REPRESENTANTES).
#include "data/datamodule.h"
#include "reports/progress.h"

struct ReferralsRequest {
    QString sessionUser;
    QString settleInQuoteOption; // "S": quotes count as well
    QString typedInitial;        // the period as typed, "dd/mm/yy"
    QString typedFinal;
};

// The statement over the orders of the period (mm/dd/yy).
QString ReferralsQuery(const ReferralsRequest &request, const QString &initial, const QString &final);

// False when no order of the period belongs to a represented doctor: the tables then hold
// every representative without totals and no referral.
bool BuildReferralsByRepresentative(DataModule &dm, ProgressDisplay &progress, const ReferralsRequest &request);

// Test helper: the framework of a user's drawing that a scheme is drawn into.
#pragma once

#include "plantools/app/FrameworkComponents.h"
#include "platform/frame3d/FrameworkHelpers.h"
#include "platform/frame3d/tvxLayerPartManagers.h"

#include <gtest/gtest.h>

// The framework's components, a chosen system "A" and plan type "S", the sanitary trade and the
// medium-less medium.
inline void defineSchemeFramework()
{
    plantools::app::defineFrameworkComponents();
    tvxAnlageRecord system;
    system.dictKey = system.layerKey = system.designation = "A";
    ASSERT_TRUE(tvxAnlagenManager::instance().appendRec(system).ok());
    ASSERT_TRUE(tvxAnlagenManager::instance().setActSelection("A").ok());
    tvxPlanartRecord plan;
    plan.dictKey = plan.layerKey = plan.designation = "S";
    ASSERT_TRUE(tvxPlanartenManager::instance().appendRec(plan).ok());
    ASSERT_TRUE(tvxPlanartenManager::instance().setActSelection("S").ok());
    tvxGewerkRecord trade;
    trade.dictKey = trade.layerKey = trade.designation = "S";
    ASSERT_TRUE(tvxGewerkeManager::instance().appendRec(trade).ok());
    ASSERT_TRUE(
        FrameworkHelpers::appendMedium("ohne Medium", "$OHNE$", "X", 256, -1, "Continuous").ok());
}

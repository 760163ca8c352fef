// A manifold composition over the shipped pipe material, with helpers that fill its sockets.
#pragma once

#include "plantools/pipes2d/VerteilerAufbau.h"
#include "tests/plantools/pipes2d/PipeTestHost.h"

#include <fstream>
#include <memory>
#include <string>

// Builds a fresh manifold composition for each test on top of the pipe host, loads the shipped DIN
// 2448 material into it and lets tests fill sockets, their slots and a type data file directly.
// The base setup runs first, and teardown drops the composition before the base cleans up. The
// helpers write through m_a, so they can be called only after SetUp.
class VerteilerFixture : public PipeTestHost {
protected:
    explicit VerteilerFixture(const std::string& prefix) : PipeTestHost(prefix) {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(PipeTestHost::SetUp());
        m_a = std::make_unique<tVerteilerAufbau>();
        m_a->init();
        m_a->context.m_path = CString((shippedMaterials() / "2D-Rohr" / "DIN 2448.rmd").string());
        ASSERT_EQ(m_a->context.openMaterialFile(), 1);
    }
    void TearDown() override
    {
        m_a.reset();
        PipeTestHost::TearDown();
    }

    void slot(int socket, int level, int kind, int dn, int length, int pn = 6)
    {
        tStutzenBauteil& s = m_a->sockets[socket].slots[level];
        s.kind = kind;
        // The part table is indexed from kBauteilLeer, so a kind below it would read in front of
        // the table.
        s.name = initVerteilerBauteile()[kind - kBauteilLeer].name;
        s.dn = dn;
        s.pn = pn;
        s.length = length;
    }
    void socket(int index, const char* name, int dn, double load = 0.0, int isReturn = 0)
    {
        tVerteilerStutzen& s = m_a->sockets[index];
        s.name = name;
        s.dn = dn;
        s.pn = 6;
        s.load = load;
        s.isReturn = isReturn;
    }
    std::string typeFile(const std::string& text)
    {
        const auto path = m_materials / "2D-Rohr" / "Verteiler.par";
        std::ofstream(path, std::ios::binary) << text;
        m_a->typeDataPath = CString(path.string());
        return path.string();
    }

    std::unique_ptr<tVerteilerAufbau> m_a;
};

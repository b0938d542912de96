/*
 * Builds the kit's two shared image lists from fixed name lists. fill empties a list, then adds
 * one picture per name, drawn by ActionPicture at the list's width, so an image's index is its
 * name's position. imPadrao and imPreview each create their list on the first call and return that
 * same list on every later call.
 */
#include "kit/StandardImages.h"

#include "kit/ActionPictures.h"
#include "kit/uMDImageList.h"

namespace {

void fill(TMDImageList& list, const QStringList& names) {
    // Clearing first keeps every index equal to its name's position when a list is filled again.
    list.clear();
    for (const QString& name : names)
        list.add(name, ActionPicture(name, list.Width()));
}

} // namespace

QStringList StandardActionNames() {
    // The position of every name is its image index; screens and stored settings rely on it.
    // clang-format off
    return {
        "GRAVAR", "DESISTIR", "NOVO", "ALTERAR", "EXCLUIR", // 0
        "PESQUISAR", "IMPRIMIR", "FECHAR", "OK", "CANCELAR", // 5
        "ADD_GRID", "EXCLUIR_GRID", "ADD", "REMOVER", "MAPA", // 10
        "SENHA", "IMAGEM", "ALTERAR_GRID", "INTERNET", "EXPORTAR", // 15
        "GRAVAR_AUX", "ABRIR_JANELA", "DUPLICAR", "MARCAR_TODOS", "DESMARCAR_TODOS", // 20
        "LIMPAR", "CONFIG", "ATUALIZAR", "EXECUTAR", "ANTERIOR", // 25
        "PROXIMA", "ACIMA", "ABAIXO", "SUBSTITUIR", "SEGURANCA", // 30
        "ABRIR", "LOG", "ADICIONAR_TODOS", "IMPORTAR", "EXCEL", // 35
        "REMOVER_TODOS", "MOVER_DIREITA", "MOVER_ESQUERDA", "MOVER_ACIMA", "MOVER_ABAIXO", // 40
        "VOLTAR", "CLASSIFICAR", "CALCULADORA", "EMAIL", "INTERNET_CONECTAR", // 45
        "INTERNET_ENVIAR", "BLOQUEAR", "DESBLOQUEAR", "FILTRO", "AGRUPAR", // 50
        "", "OK2", "FECHAR2", "INFO", "ANEXO", // 55
        "ZOOM" // 60
    };
    // clang-format on
}

QStringList PreviewActionNames() {
    // Seven names, indexes 0 to 6 of the preview list.
    return {"ZOOM IN", "LAST", "NEXT", "PRIOR", "FIRST", "ZOOM OUT", "PROCURAR"};
}

void FillStandardImages(TMDImageList& list) {
    fill(list, StandardActionNames());
}

void FillPreviewImages(TMDImageList& list) {
    fill(list, PreviewActionNames());
}

TMDImageList& imPadrao() {
    // Built by the lambda once, on the first call, even when first calls run at the same time; the
    // list is never deleted, so the reference stays valid for the rest of the program.
    static TMDImageList* const list = [] {
        auto* l = new TMDImageList;
        l->setObjectName(QStringLiteral("imPadrao"));
        FillStandardImages(*l);
        return l;
    }();
    return *list;
}

TMDImageList& imPreview() {
    static TMDImageList* const list = [] {
        auto* l = new TMDImageList;
        l->setObjectName(QStringLiteral("imPreview"));
        FillPreviewImages(*l);
        return l;
    }();
    return *list;
}

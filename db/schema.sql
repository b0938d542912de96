/* Objects the program needs, dialect 3, database character set WIN1252.
   Run after CREATE DATABASE (scripts/create-demo-db and the test fixture prefix it).
   The same script serves the main database and the access database: a small site keeps
   both in one file, so the access tables live here too. */

SET SQL DIALECT 3;

/* ---------------------------------------------------------------------------------------
   Site configuration
   --------------------------------------------------------------------------------------- */

CREATE TABLE PARAM (
  GRUPO_PA   VARCHAR(60) NOT NULL,
  PARAM_PA   VARCHAR(60) NOT NULL,
  VALOR_PA   VARCHAR(1000),
  CONSTRAINT PK_PARAM PRIMARY KEY (GRUPO_PA, PARAM_PA)
);

/* Exactly one row: the server time is selected from it. */
CREATE TABLE CONFIG (
  ID_CONFIG  INTEGER NOT NULL,
  SIGLAREP   VARCHAR(10),
  CONSTRAINT PK_CONFIG PRIMARY KEY (ID_CONFIG)
);

/* Screens of the suite that keep per-form field rules (required, visible, label). */
CREATE TABLE FORM_CAMPOS (
  ID_FC           INTEGER NOT NULL,
  FORMULARIO_FC   VARCHAR(60) NOT NULL,
  COMPONENTE_FC   VARCHAR(60) NOT NULL,
  CAMPO_FC        VARCHAR(60),
  DESCRICAO_FC    VARCHAR(100),
  OBRIGATORIO_FC  CHAR(1) DEFAULT 'N',
  VISIVEL_FC      CHAR(1) DEFAULT 'S',
  CONSTRAINT PK_FORM_CAMPOS PRIMARY KEY (ID_FC),
  CONSTRAINT UQ_FORM_CAMPOS UNIQUE (FORMULARIO_FC, COMPONENTE_FC)
);
CREATE GENERATOR GEN_FORM_CAMPOS;

/* ---------------------------------------------------------------------------------------
   Access: users, groups, branches and the branches granted to each user
   --------------------------------------------------------------------------------------- */

CREATE TABLE FILIAL (
  COD_FI   INTEGER NOT NULL,
  NOME_FI  VARCHAR(60),
  CNPJ_FI  VARCHAR(18),
  CIDADE_FI VARCHAR(30),
  UF_FI    CHAR(2),
  CONSTRAINT PK_FILIAL PRIMARY KEY (COD_FI)
);

CREATE TABLE GRUPOS (
  CODIGO_GR  VARCHAR(10) NOT NULL,
  DESC_GR    VARCHAR(60) NOT NULL,
  CONSTRAINT PK_GRUPOS PRIMARY KEY (CODIGO_GR)
);
CREATE INDEX IX_GRUPOS_DESC ON GRUPOS (DESC_GR);

CREATE TABLE USUARIOS (
  NOME_US           VARCHAR(20) NOT NULL,
  NOME_COMPLETO_US  VARCHAR(100),
  EMAIL_US          VARCHAR(200),
  /* group codes joined by "-", as the program keeps them in memory */
  GRUPOS_US         VARCHAR(200),
  ATIVO_US          CHAR(1) DEFAULT 'S',
  DTCADASTRO_US     TIMESTAMP,
  CONSTRAINT PK_USUARIOS PRIMARY KEY (NOME_US)
);

/* Branch codes are kept as text: the program compares them as typed. The user name may
   be empty (this program runs without a login), so it is part of the key as it is. */
CREATE TABLE FILIAL_USUARIOS (
  USUARIO_FU  VARCHAR(20) NOT NULL,
  FILIAL_FU   VARCHAR(10) NOT NULL,
  CONSTRAINT PK_FILIAL_USUARIOS PRIMARY KEY (USUARIO_FU, FILIAL_FU)
);

/* ---------------------------------------------------------------------------------------
   Change log, written only through GRAVALOG
   --------------------------------------------------------------------------------------- */

CREATE TABLE LOG_ALTERACOES (
  ID_LA       BIGINT NOT NULL,
  CHAVE_LA    VARCHAR(255),
  ARQ_LA      VARCHAR(100),
  CAMPO_LA    VARCHAR(100),
  USUARIO_LA  VARCHAR(50),
  DATA_LA     TIMESTAMP,
  VRANT_LA    VARCHAR(1000),
  VRATU_LA    VARCHAR(1000),
  CONSTRAINT PK_LOG_ALTERACOES PRIMARY KEY (ID_LA)
);
CREATE GENERATOR GEN_LOG_ALTERACOES;
CREATE INDEX IX_LOG_ALTERACOES_ARQ ON LOG_ALTERACOES (ARQ_LA, CHAVE_LA);
CREATE INDEX IX_LOG_ALTERACOES_DATA ON LOG_ALTERACOES (DATA_LA);

/* ---------------------------------------------------------------------------------------
   Products and the unit-box register
   --------------------------------------------------------------------------------------- */

CREATE GENERATOR ID_CODCXUNIT_LOTE;
CREATE GENERATOR GEN_CODCXUNIT_LOTE_ITENS;

CREATE TABLE PRODUTO (
  COD_PR   VARCHAR(8) NOT NULL,
  DESC_PR  VARCHAR(100),
  CONSTRAINT PK_PRODUTO PRIMARY KEY (COD_PR)
);

CREATE TABLE PADRONIZ_PRODUTO (
  PROD_PP      VARCHAR(8) NOT NULL,
  PADRONIZ_PP  VARCHAR(5) NOT NULL,
  DESC_PP      VARCHAR(100),
  CONSTRAINT PK_PADRONIZ_PRODUTO PRIMARY KEY (PROD_PP, PADRONIZ_PP)
);

CREATE TABLE CODCXUNIT (
  CODIGO_CX       NUMERIC(18,0) NOT NULL,
  PROD_CX         VARCHAR(8),
  PADRON_CX       VARCHAR(5),
  MARCA_CX        VARCHAR(100),
  TAM_CX          VARCHAR(5),
  DTBAIXA_CX      TIMESTAMP,
  DATA_CANC_CX    TIMESTAMP,
  PEDIDO_CX       VARCHAR(8),
  ITEM_CX         VARCHAR(3),
  PEDIDO_CANC_CX  VARCHAR(8),
  ESTEIRA_CX      VARCHAR(20),
  SETOR_CX        VARCHAR(20),
  FUNCIONARIO_CX  VARCHAR(20),
  CONSTRAINT PK_CODCXUNIT PRIMARY KEY (CODIGO_CX)
);
/* The production reports of the suite list the boxes of an order item. */
CREATE INDEX IX_CODCXUNIT_PEDIDO ON CODCXUNIT (PEDIDO_CX, ITEM_CX);

CREATE TABLE CODCXUNIT_LOTE (
  ID_CL         INTEGER NOT NULL,
  DESCRICAO_CL  VARCHAR(100),
  DATA_CL       TIMESTAMP,
  USUARIO_CL    VARCHAR(20),
  CONSTRAINT PK_CODCXUNIT_LOTE PRIMARY KEY (ID_CL)
);

CREATE TABLE CODCXUNIT_LOTE_ITENS (
  ID_LI                 INTEGER NOT NULL,
  ID_LOTE_CODCXUNIT_LI  INTEGER NOT NULL,
  CODIGO_CXUNIT_LI      NUMERIC(18,0),
  USUARIO_LI            VARCHAR(20),
  DATA_LI               TIMESTAMP,
  CONSTRAINT PK_CODCXUNIT_LOTE_ITENS PRIMARY KEY (ID_LI),
  CONSTRAINT FK_LOTE_ITENS_LOTE FOREIGN KEY (ID_LOTE_CODCXUNIT_LI) REFERENCES CODCXUNIT_LOTE (ID_CL)
);
CREATE INDEX IX_LOTE_ITENS_LOTE ON CODCXUNIT_LOTE_ITENS (ID_LOTE_CODCXUNIT_LI);
CREATE INDEX IX_LOTE_ITENS_CAIXA ON CODCXUNIT_LOTE_ITENS (CODIGO_CXUNIT_LI);
CREATE DESCENDING INDEX IX_LOTE_DATA ON CODCXUNIT_LOTE (DATA_CL);
/* The lot search compares the whole description. */
CREATE INDEX IX_LOTE_DESCRICAO ON CODCXUNIT_LOTE (DESCRICAO_CL);

SET TERM ^ ;
CREATE TRIGGER TRG_LOTE_ITENS_ID FOR CODCXUNIT_LOTE_ITENS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  /* The program sends 0; the database assigns the row identifier. */
  IF (NEW.ID_LI IS NULL OR NEW.ID_LI = 0) THEN
    NEW.ID_LI = GEN_ID(GEN_CODCXUNIT_LOTE_ITENS, 1);
END^
SET TERM ; ^

/* ---------------------------------------------------------------------------------------
   Report templates and their per-dataset sort orders
   --------------------------------------------------------------------------------------- */

CREATE GENERATOR COD_REPORTS;
CREATE GENERATOR GEN_REPORTS_ORDENACAO;

CREATE TABLE REPORTS (
  CODIGO_RP       INTEGER NOT NULL,
  DESCRICAO_RP    VARCHAR(255),
  NOMEARQUIVO_RP  VARCHAR(255),
  ARQUIVO_RP      BLOB SUB_TYPE BINARY SEGMENT SIZE 4096,
  FORMULARIO_RP   VARCHAR(100),
  PADRAO_RP       SMALLINT DEFAULT 0,
  DTALTER_RP      TIMESTAMP,
  ORDEM_RP        VARCHAR(255),
  SISTEMA_RP      INTEGER,
  USUARIO_RP      VARCHAR(50),
  CONSTRAINT PK_REPORTS PRIMARY KEY (CODIGO_RP)
);
CREATE INDEX IX_REPORTS_FORMULARIO ON REPORTS (FORMULARIO_RP);
CREATE INDEX IX_REPORTS_NOMEARQUIVO ON REPORTS (NOMEARQUIVO_RP);

CREATE TABLE REPORTS_ORDENACAO (
  ID_RO             INTEGER NOT NULL,
  COD_REPORTS_RO    INTEGER NOT NULL,
  FRX_USER_NAME_RO  VARCHAR(50) NOT NULL,
  ORDENACAO_RO      VARCHAR(255),
  CONSTRAINT PK_REPORTS_ORDENACAO PRIMARY KEY (ID_RO),
  CONSTRAINT FK_REPORTS_ORDENACAO_REPORTS FOREIGN KEY (COD_REPORTS_RO) REFERENCES REPORTS (CODIGO_RP)
    ON DELETE CASCADE
);

SET TERM ^ ;
CREATE TRIGGER TRG_REPORTS_ORDENACAO_ID FOR REPORTS_ORDENACAO
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  /* The program sends 0; the database assigns the row identifier. */
  IF (NEW.ID_RO IS NULL OR NEW.ID_RO = 0) THEN
    NEW.ID_RO = GEN_ID(GEN_REPORTS_ORDENACAO, 1);
END^

CREATE TRIGGER TRG_FORM_CAMPOS_ID FOR FORM_CAMPOS
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW.ID_FC IS NULL OR NEW.ID_FC = 0) THEN
    NEW.ID_FC = GEN_ID(GEN_FORM_CAMPOS, 1);
END^

/* One change-log record. The callers already cut the texts to the sizes they promise;
   the parameters are wider so that a longer text from another program of the suite is
   stored rather than refused. */
CREATE PROCEDURE GRAVALOG (
  CHAVE    VARCHAR(255),
  ARQ      VARCHAR(100),
  CAMPO    VARCHAR(100),
  USUARIO  VARCHAR(50),
  DATA     TIMESTAMP,
  VRANT    VARCHAR(1000),
  VRATU    VARCHAR(1000)
)
AS
BEGIN
  INSERT INTO LOG_ALTERACOES (ID_LA, CHAVE_LA, ARQ_LA, CAMPO_LA, USUARIO_LA, DATA_LA, VRANT_LA, VRATU_LA)
  VALUES (GEN_ID(GEN_LOG_ALTERACOES, 1), :CHAVE, :ARQ, :CAMPO, :USUARIO,
          COALESCE(:DATA, CURRENT_TIMESTAMP), :VRANT, :VRATU);
END^
SET TERM ; ^

/* ---------------------------------------------------------------------------------------
   General code lists (one list per NUM_TA) and the TIPI/NCM table
   --------------------------------------------------------------------------------------- */

CREATE TABLE TABELA (
  NUM_TA   VARCHAR(2) NOT NULL,
  COD_TA   VARCHAR(10) NOT NULL,
  DESC_TA  VARCHAR(60),
  CONSTRAINT PK_TABELA PRIMARY KEY (NUM_TA, COD_TA)
);
CREATE INDEX IX_TABELA_DESC ON TABELA (DESC_TA);

CREATE TABLE TABELA_TIPI (
  CODIGO_TT         VARCHAR(15) NOT NULL,
  DESC_TT           VARCHAR(100) NOT NULL,
  DESC_COMPLETA_TT  BLOB SUB_TYPE TEXT SEGMENT SIZE 80,
  TIPO_TT           VARCHAR(2) NOT NULL,
  UN_TRIB_TT        VARCHAR(20),
  DESC_UN_TRIB_TT   VARCHAR(30),
  ALIQ_RET_TT       NUMERIC(18,2),
  CONSTRAINT PK_TABELA_TIPI PRIMARY KEY (CODIGO_TT),
  CONSTRAINT CK_TABELA_TIPI_TIPO CHECK (TIPO_TT IN ('S', 'I'))
);
CREATE INDEX IX_TABELA_TIPI_TIPO ON TABELA_TIPI (TIPO_TT, CODIGO_TT);

/* ---------------------------------------------------------------------------------------
   Registers: states, cities, customers, suppliers, representatives
   --------------------------------------------------------------------------------------- */

CREATE TABLE UF (
  UF_UF    CHAR(2) NOT NULL,
  DESC_UF  VARCHAR(40),
  CONSTRAINT PK_UF PRIMARY KEY (UF_UF)
);

CREATE TABLE CIDADES (
  COD_CI   INTEGER NOT NULL,
  NOME_CI  VARCHAR(60) NOT NULL,
  UF_CI    CHAR(2),
  CONSTRAINT PK_CIDADES PRIMARY KEY (COD_CI)
);
CREATE INDEX IX_CIDADES_NOME ON CIDADES (NOME_CI);

CREATE TABLE CLIENTE (
  COD_CL                INTEGER NOT NULL,
  NOME_CL               VARCHAR(60),
  FANTASIA_CL           VARCHAR(60),
  CGC_CL                VARCHAR(18),
  INSC_CL               VARCHAR(15),
  IDENTIFICADOR_CL      VARCHAR(20),
  RUA_CL                VARCHAR(40),
  ENDER_NUMERO_CL       VARCHAR(10),
  ENDER_COMPL_CL        VARCHAR(30),
  BAIRRO_CL             VARCHAR(20),
  CEP_CL                VARCHAR(9),
  CIDADE_CL             VARCHAR(30),
  UF_CL                 CHAR(2),
  FONE_CL               VARCHAR(30),
  EMAIL_CL              VARCHAR(200),
  REGIME_TRIBUTARIO_CL  VARCHAR(2),
  CONSTRAINT PK_CLIENTE PRIMARY KEY (COD_CL)
);
CREATE INDEX IX_CLIENTE_NOME ON CLIENTE (NOME_CL);
CREATE INDEX IX_CLIENTE_CGC ON CLIENTE (CGC_CL);

CREATE TABLE FORNECEDOR (
  CODIGO                INTEGER NOT NULL,
  NOME                  VARCHAR(60),
  FANTAS_FO             VARCHAR(60),
  CNPJ_FO               VARCHAR(18),
  INSCRESTADUAL         VARCHAR(15),
  TIPO_FO               VARCHAR(2),
  RUA                   VARCHAR(40),
  ENDER_NUMERO_FO       VARCHAR(10),
  ENDER_COMPL_FO        VARCHAR(30),
  BAIRRO                VARCHAR(20),
  CEP                   VARCHAR(9),
  CIDADE                VARCHAR(30),
  UF                    CHAR(2),
  FONE                  VARCHAR(30),
  E_MAIL                VARCHAR(200),
  REGIME_TRIBUTARIO_FO  VARCHAR(2),
  CONSTRAINT PK_FORNECEDOR PRIMARY KEY (CODIGO)
);
CREATE INDEX IX_FORNECEDOR_NOME ON FORNECEDOR (NOME);
CREATE INDEX IX_FORNECEDOR_CNPJ ON FORNECEDOR (CNPJ_FO);

/* Suppliers kept in step with the representatives' side of the suite. */
CREATE TABLE SINC_FORNECEDORES (
  FORNECEDOR_SF  INTEGER NOT NULL,
  DATA_SF        TIMESTAMP,
  CONSTRAINT PK_SINC_FORNECEDORES PRIMARY KEY (FORNECEDOR_SF)
);

/* IDENTIFIC_RE: R representative, P agent (preposto), G manager. */
CREATE TABLE REPRESENTANTE (
  COD_RE        INTEGER NOT NULL,
  NOME_RE       VARCHAR(60),
  FANTASIA_RE   VARCHAR(60),
  CNPJ_RE       VARCHAR(18),
  IDENTIFIC_RE  CHAR(1) DEFAULT 'R',
  EMAIL_RE      VARCHAR(200),
  FONE_RE       VARCHAR(30),
  UF_RE         CHAR(2),
  CIDADE_RE     VARCHAR(30),
  CONSTRAINT PK_REPRESENTANTE PRIMARY KEY (COD_RE)
);
CREATE INDEX IX_REPRESENTANTE_NOME ON REPRESENTANTE (NOME_RE);

/* ---------------------------------------------------------------------------------------
   Small registers listed by the generic search window and the lookup edits.
   Other programs of the suite maintain them; here they are only searched, so they carry
   the columns the searches show or filter on, and no generators.
   --------------------------------------------------------------------------------------- */

/* Chart of accounts. The code is the formatted account ("1.1.01.001") that parameter
   CONTA_CONTABIL FORMATO describes, so it is text; AS_CC is A (analytic, the accounts
   that take entries) or S (synthetic). */
CREATE TABLE CONTACONTABIL (
  COD_CC   VARCHAR(20) NOT NULL,
  DESC_CC  VARCHAR(100),
  AS_CC    CHAR(1) DEFAULT 'A',
  CONSTRAINT PK_CONTACONTABIL PRIMARY KEY (COD_CC)
);
CREATE INDEX IX_CONTACONTABIL_AS ON CONTACONTABIL (AS_CC, COD_CC);

/* Production schedule: many schedules share one production lot, and the lot search
   groups by it. */
CREATE TABLE PROGRAMACAO (
  NUM_PO   INTEGER NOT NULL,
  LOTE_PO  VARCHAR(20),
  CONSTRAINT PK_PROGRAMACAO PRIMARY KEY (NUM_PO)
);
CREATE INDEX IX_PROGRAMACAO_LOTE ON PROGRAMACAO (LOTE_PO);

CREATE TABLE SETOR (
  COD_SE   INTEGER NOT NULL,
  NOME_SE  VARCHAR(40),
  CONSTRAINT PK_SETOR PRIMARY KEY (COD_SE)
);

/* Preventive-maintenance items; TIPO_MP = 'A' marks the maintenance actions, the only
   ones offered by the search. */
CREATE TABLE MANUTENCAO_PREVENTIVA_TABELA (
  ID_MP         INTEGER NOT NULL,
  DESCRICAO_MP  VARCHAR(100),
  TIPO_MP       CHAR(1),
  CONSTRAINT PK_MANUTENCAO_PREVENTIVA_TABELA PRIMARY KEY (ID_MP)
);
CREATE INDEX IX_MANUTENCAO_PREVENTIVA_TIPO ON MANUTENCAO_PREVENTIVA_TABELA (TIPO_MP);

/* Bank accounts. BANCO_CO holds a code of the bank list of TABELA (NUM_TA '50') and is
   joined with COD_TA, so it has the same type; FILIAL_CO is compared with the user's
   branch numbers written unquoted. */
CREATE TABLE CONTA (
  COD_CO        INTEGER NOT NULL,
  DESCRICAO_CO  VARCHAR(60),
  BANCO_CO      VARCHAR(10),
  AGENCIA_CO    VARCHAR(10),
  DIGITO_AG_CO  VARCHAR(2),
  CONTA_CO      VARCHAR(20),
  DIGITO_CO_CO  VARCHAR(2),
  FILIAL_CO     INTEGER,
  CONSTRAINT PK_CONTA PRIMARY KEY (COD_CO)
);
CREATE INDEX IX_CONTA_BANCO ON CONTA (BANCO_CO);
CREATE INDEX IX_CONTA_FILIAL ON CONTA (FILIAL_CO);

/* Cutting knives. */
CREATE TABLE FACA (
  COD_FC        INTEGER NOT NULL,
  DESCRICAO_FC  VARCHAR(60),
  CONSTRAINT PK_FACA PRIMARY KEY (COD_FC)
);

/* Fiscal operation codes, kept per branch; the same code may appear with more than one
   operation description, so the description is part of the key as the change log keys it. */
CREATE TABLE CFOP (
  FILIAL_CF         INTEGER NOT NULL,
  CFOP_CF           VARCHAR(5) NOT NULL,
  DESC_OPERACAO_CF  VARCHAR(60) NOT NULL,
  NATOPER_CF        VARCHAR(60),
  CONSTRAINT PK_CFOP PRIMARY KEY (FILIAL_CF, CFOP_CF, DESC_OPERACAO_CF)
);
CREATE INDEX IX_CFOP_CFOP ON CFOP (CFOP_CF);

/* Fiscal document models ("01", "1B", "55"...): text codes. */
CREATE TABLE TIPO_DOCTO_FISCAL (
  COD_TD   VARCHAR(5) NOT NULL,
  DESC_TD  VARCHAR(100),
  CONSTRAINT PK_TIPO_DOCTO_FISCAL PRIMARY KEY (COD_TD)
);

/* Reasons a sales order is blocked. */
CREATE TABLE PEDVENDA_BLOQUEIO (
  COD_PB   INTEGER NOT NULL,
  DESC_PB  VARCHAR(60),
  CONSTRAINT PK_PEDVENDA_BLOQUEIO PRIMARY KEY (COD_PB)
);

/* Occurrences of the banks' return files. Each bank numbers its own ("02", "06"...), so
   the code is unique only within its bank (a code of the bank list of TABELA). */
CREATE TABLE OCORRENCIA_BANCARIA (
  BANCO_OC  VARCHAR(10) NOT NULL,
  COD_OC    VARCHAR(5) NOT NULL,
  DESCR_OC  VARCHAR(100),
  CONSTRAINT PK_OCORRENCIA_BANCARIA PRIMARY KEY (BANCO_OC, COD_OC)
);
CREATE INDEX IX_OCORRENCIA_BANCARIA_COD ON OCORRENCIA_BANCARIA (COD_OC);

/* Raw materials; fixed assets are raw-material rows with an asset identification, which
   the fixed-asset search shows beside the material's description. */
CREATE TABLE MPRIMA (
  COD_MP   VARCHAR(10) NOT NULL,
  DESC_MP  VARCHAR(100),
  CONSTRAINT PK_MPRIMA PRIMARY KEY (COD_MP)
);

CREATE TABLE MPRIMA_ATIVO_IMOB (
  ID_MA           INTEGER NOT NULL,
  MPRIMA_MA       VARCHAR(10) NOT NULL,
  COD_IDENTIF_MA  VARCHAR(20),
  CONSTRAINT PK_MPRIMA_ATIVO_IMOB PRIMARY KEY (ID_MA),
  CONSTRAINT FK_ATIVO_IMOB_MPRIMA FOREIGN KEY (MPRIMA_MA) REFERENCES MPRIMA (COD_MP)
);
CREATE INDEX IX_MPRIMA_ATIVO_IMOB_IDENTIF ON MPRIMA_ATIVO_IMOB (COD_IDENTIF_MA);

/* Product variants as the lookup edits' description check names them (PROD_PA restricts
   the variants to one product). */
CREATE TABLE PADRONIZ (
  PROD_PA      VARCHAR(8) NOT NULL,
  CODIGO_PA    VARCHAR(5) NOT NULL,
  DESC_PA      VARCHAR(100),
  CONSTRAINT PK_PADRONIZ PRIMARY KEY (PROD_PA, CODIGO_PA)
);
CREATE INDEX IX_PADRONIZ_CODIGO ON PADRONIZ (CODIGO_PA);

/* Regions of the consumer-potential index (IPC). */
CREATE TABLE TABELA_IPC_REGIAO (
  ID_RE         INTEGER NOT NULL,
  DESCRICAO_RE  VARCHAR(60),
  CONSTRAINT PK_TABELA_IPC_REGIAO PRIMARY KEY (ID_RE)
);

CREATE TABLE TABELA_IPC_MESOREGIAO (
  ID_ME         INTEGER NOT NULL,
  DESCRICAO_ME  VARCHAR(60),
  CONSTRAINT PK_TABELA_IPC_MESOREGIAO PRIMARY KEY (ID_ME)
);

CREATE TABLE TABELA_IPC_MICROREGIAO (
  ID_MI         INTEGER NOT NULL,
  DESCRICAO_MI  VARCHAR(60),
  CONSTRAINT PK_TABELA_IPC_MICROREGIAO PRIMARY KEY (ID_MI)
);

/* Adjustment codes of the tax bookkeeping's record C197: ten-character codes with long
   official descriptions. */
CREATE TABLE SPED_EFD_TAB_AJUSTE (
  COD_AJ        VARCHAR(10) NOT NULL,
  DESCRICAO_AJ  VARCHAR(500),
  CONSTRAINT PK_SPED_EFD_TAB_AJUSTE PRIMARY KEY (COD_AJ)
);

CREATE TABLE PICTOGRAMA (
  ID_PI         INTEGER NOT NULL,
  DESCRICAO_PI  VARCHAR(60),
  CONSTRAINT PK_PICTOGRAMA PRIMARY KEY (ID_PI)
);

CREATE TABLE MOTORISTA (
  ID_MT    INTEGER NOT NULL,
  NOME_MT  VARCHAR(60),
  CONSTRAINT PK_MOTORISTA PRIMARY KEY (ID_MT)
);

/* Economic activities of the social-security contribution on revenue: official codes
   with leading zeros, so text. */
CREATE TABLE ATIV_ECON_CONTPREV (
  CODIGO_AE     VARCHAR(8) NOT NULL,
  DESCRICAO_AE  VARCHAR(255),
  CONSTRAINT PK_ATIV_ECON_CONTPREV PRIMARY KEY (CODIGO_AE)
);

/* Countries by their central-bank number (1058 = Brazil). */
CREATE TABLE PAIS (
  COD_PA   INTEGER NOT NULL,
  NOME_PA  VARCHAR(60),
  CONSTRAINT PK_PAIS PRIMARY KEY (COD_PA)
);

/* Where a sales order came from (representative, e-commerce...). */
CREATE TABLE PEDVENDA_ORIGEM (
  COD_OR        INTEGER NOT NULL,
  DESCRICAO_OR  VARCHAR(60),
  CONSTRAINT PK_PEDVENDA_ORIGEM PRIMARY KEY (COD_OR)
);

/* E-commerce integrations. */
CREATE TABLE E_INTEGRACAO (
  ID_IN         INTEGER NOT NULL,
  DESCRICAO_IN  VARCHAR(60),
  CONSTRAINT PK_E_INTEGRACAO PRIMARY KEY (ID_IN)
);

CREATE TABLE EQUIPAMENTO_PROD (
  ID_EP         INTEGER NOT NULL,
  DESCRICAO_EP  VARCHAR(60),
  CONSTRAINT PK_EQUIPAMENTO_PROD PRIMARY KEY (ID_EP)
);

/* Named parameter sets of batch invoicing. */
CREATE TABLE NOTASAI_LOTE_PARAMETROS (
  ID_LP         INTEGER NOT NULL,
  DESCRICAO_LP  VARCHAR(100),
  CONSTRAINT PK_NOTASAI_LOTE_PARAMETROS PRIMARY KEY (ID_LP)
);

/* Invoice series each branch may issue. */
CREATE TABLE FILIAL_SERIE_FAT (
  ID_FF         INTEGER NOT NULL,
  FILIAL_FF     INTEGER,
  SERIE_FF      VARCHAR(3),
  DESCRICAO_FF  VARCHAR(60),
  CONSTRAINT PK_FILIAL_SERIE_FAT PRIMARY KEY (ID_FF)
);
CREATE INDEX IX_FILIAL_SERIE_FAT_FILIAL ON FILIAL_SERIE_FAT (FILIAL_FF, SERIE_FF);

/* Document types of receivable and payable titles. */
CREATE TABLE TIPO_TITULO_CRED (
  COD_TP        INTEGER NOT NULL,
  DESCRICAO_TP  VARCHAR(60),
  CONSTRAINT PK_TIPO_TITULO_CRED PRIMARY KEY (COD_TP)
);

/* Production defects. */
CREATE TABLE DEFEITOS (
  COD_DE        INTEGER NOT NULL,
  DESCRICAO_DE  VARCHAR(60),
  CONSTRAINT PK_DEFEITOS PRIMARY KEY (COD_DE)
);

INSERT INTO CONFIG (ID_CONFIG, SIGLAREP) VALUES (1, NULL);

COMMIT;

/* ---------------------------------------------------------------------------------------
   Registers of the dedicated search windows. The suite's own windows for these registers
   are not part of this program; the generic search window stands in for them, and these
   tables carry the columns it lists and the key the lookup edits read.
   --------------------------------------------------------------------------------------- */

/* Representatives' commission settlements. */
CREATE TABLE ACERTO_COMISSAO (
  ID_AC         INTEGER NOT NULL,
  DESCRICAO_AC  VARCHAR(60),
  DATA_AC       DATE,
  CONSTRAINT PK_ACERTO_COMISSAO PRIMARY KEY (ID_AC)
);

/* Bank branches; BANCO_AB is a code of the bank list of TABELA (NUM_TA '50'). */
CREATE TABLE AGENCIA_BANCARIA (
  ID_AB       INTEGER NOT NULL,
  BANCO_AB    VARCHAR(10),
  AGENCIA_AB  VARCHAR(10),
  NOME_AB     VARCHAR(60),
  CONSTRAINT PK_AGENCIA_BANCARIA PRIMARY KEY (ID_AB)
);

/* Payment conditions. */
CREATE TABLE PRAZO_PAGTO (
  COD_PP   INTEGER NOT NULL,
  DESC_PP  VARCHAR(60),
  CONSTRAINT PK_PRAZO_PAGTO PRIMARY KEY (COD_PP)
);

CREATE TABLE PEDVENDA (
  NUM_PV      INTEGER NOT NULL,
  CLIENTE_PV  INTEGER,
  DATA_PV     DATE,
  CONSTRAINT PK_PEDVENDA PRIMARY KEY (NUM_PV)
);
CREATE INDEX IX_PEDVENDA_DATA ON PEDVENDA (DATA_PV);

/* Outsourced workshops (stitching and the like). */
CREATE TABLE BANCA (
  COD_BA   INTEGER NOT NULL,
  NOME_BA  VARCHAR(60),
  CONSTRAINT PK_BANCA PRIMARY KEY (COD_BA)
);
CREATE INDEX IX_BANCA_NOME ON BANCA (NOME_BA);

CREATE TABLE TABELA_PRECO (
  COD_TP   INTEGER NOT NULL,
  DESC_TP  VARCHAR(60),
  CONSTRAINT PK_TABELA_PRECO PRIMARY KEY (COD_TP)
);

CREATE TABLE PEDCOMPRA (
  NUM_PC         INTEGER NOT NULL,
  FORNECEDOR_PC  INTEGER,
  DATA_PC        DATE,
  CONSTRAINT PK_PEDCOMPRA PRIMARY KEY (NUM_PC)
);

/* Municipalities by their IBGE number. */
CREATE TABLE MUNICIPIO_IBGE (
  CODIGO_MU  INTEGER NOT NULL,
  NOME_MU    VARCHAR(60),
  UF_MU      CHAR(2),
  CONSTRAINT PK_MUNICIPIO_IBGE PRIMARY KEY (CODIGO_MU)
);
CREATE INDEX IX_MUNICIPIO_IBGE_NOME ON MUNICIPIO_IBGE (NOME_MU);

/* The customer's own code of a product. */
CREATE TABLE PRODUTO_CLIENTE (
  CLIENTE_PR  INTEGER NOT NULL,
  PRODUTO_PR  VARCHAR(8) NOT NULL,
  PRODCLI_PR  VARCHAR(20),
  CONSTRAINT PK_PRODUTO_CLIENTE PRIMARY KEY (CLIENTE_PR, PRODUTO_PR)
);
CREATE INDEX IX_PRODUTO_CLIENTE_PRODCLI ON PRODUTO_CLIENTE (PRODCLI_PR);

COMMIT;
